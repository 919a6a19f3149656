#!/usr/bin/env bash
# Starts an editor on a track as a user would on a desktop, with HOME as its
# user's home: waits for its window titled after the track, checks the window
# has an icon, takes a screenshot of it and leaves through File > Exit (Alt+F,
# the last item), so the editor saves its settings as on a normal exit.
# Needs an X display (xvfb-run) and xdotool, xprop and ImageMagick's import.
#   run_editor.sh EDITOR TRACK HOME SHOT.png
set -euo pipefail
editor=$1 track=$2 home=$3 shot=$4
title="^ZyntraQuarrex - $(basename "$track" .zytrack)"
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_CACHE_HOME= QT_QPA_PLATFORM=xcb \
  "$editor" "$track" >"$home/editor.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=
for _ in $(seq 1 120); do
  wid=$(xdotool search --all --pid "$pid" --onlyvisible --name "$title" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$home/editor.log" >&2; fail "the editor stopped"; }
  sleep 0.25
done
[ -n "$wid" ] || fail "no editor window titled after $(basename "$track")"
sleep 2
# The icon comes once the first frame is drawn, which a busy machine can
# hold back. (Read whole: grep -q would stop xprop mid-write, a failure
# under pipefail.)
icon=
for _ in $(seq 1 120); do
  icon=$(xprop -id "$wid" _NET_WM_ICON)
  [[ $icon == *"Icon ("* ]] && break
  sleep 0.25
done
[[ $icon == *"Icon ("* ]] || fail "the editor's window has no icon"
import -window "$wid" "$shot"
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key Up
sleep 0.2
xdotool key Return
for _ in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the editor did not leave through File > Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$home/editor.log" >&2; fail "the editor exited with $status"; }
