#!/usr/bin/env bash
# cmake --install into a fresh prefix gives the Linux layout, the desktop
# files pass their validators, and the installed quarrex and editor find
# their textures and the demo track in share/zyntraquarrex/.
#   install_layout.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
id=org.zyntraquarrex.ZyntraQuarrex
work=$(mktemp -d "${TMPDIR:-/tmp}/zq-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
data=$prefix/share/zyntraquarrex

# ---- layout
for f in bin/ZyntraQuarrex bin/quarrex \
         share/zyntraquarrex/teratextures/GrassTerrain.jpg share/zyntraquarrex/tracks/Demo.zytrack \
         share/zyntraquarrex/help/quarrex/index.htm \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/mime/packages/zyntraquarrex.xml \
         share/man/man1/quarrex.1; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/ZyntraQuarrex" ] && [ -x "$prefix/bin/quarrex" ] || fail "the programs are not executable"
extra=$(ls -A "$prefix/bin" | grep -vx -e ZyntraQuarrex -e quarrex || true)
[ -z "$extra" ] || fail "bin/ holds more than the programs: $extra"
extra=$(ls -A "$prefix" | grep -vx -e bin -e share || true)
[ -z "$extra" ] || fail "the prefix holds more than bin/ and share/: $extra"

# ---- desktop integration
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"; fail "appstreamcli validate"; }
grep -qx "Exec=$prefix/bin/ZyntraQuarrex %f" "$desktop" || fail "the entry does not start the installed editor"
grep -qx "Icon=$id" "$desktop" || fail "the entry does not name the icon by its installed name"
# Every type the entry opens is one the MIME file defines, and the MIME
# database built from it maps the extensions and first bytes to those types.
types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
[ "$(echo "$types" | wc -l)" -eq 2 ] || fail "MimeType= should name the track and terrain types"
for t in $types; do
  grep -q "<mime-type type=\"$t\">" "$prefix/share/mime/packages/zyntraquarrex.xml" || fail "$t is not defined"
done
cp -r "$prefix/share/mime" "$work/mime"
update-mime-database "$work/mime" 2>/dev/null || fail "update-mime-database"
grep -qx 'application/x-zyntra-track:\*\.zytrack' <(cut -d: -f2- "$work/mime/globs2") || fail "no glob for .zytrack"
grep -qx 'application/x-zyntra-terrain:\*\.zytera' <(cut -d: -f2- "$work/mime/globs2") || fail "no glob for .zytera"
grep -q 'application/x-zyntra-track' "$work/mime/magic" || fail "no magic for track files"

# ---- quarrex finds the installed data, also through a link to it and from
# another working folder; its picture matches the build's (textured) and not
# one drawn without textures.
mkdir -p "$work/links" "$work/empty" "$work/cwd"
ln -s "$prefix/bin/quarrex" "$work/links/quarrex"
demo=$data/tracks/Demo.zytrack
"$prefix/bin/quarrex" --help >/dev/null || fail "installed quarrex --help"
cd "$work/cwd"
"$work/links/quarrex" render "$demo" "$work/installed.png" --size 160x100 --overview
"$build/quarrex" render "$demo" "$work/built.png" --size 160x100 --overview --app-folder "$build"
"$build/quarrex" render "$demo" "$work/bare.png" --size 160x100 --overview --app-folder "$work/empty"
cmp -s "$work/installed.png" "$work/built.png" || fail "installed quarrex draws other than the build"
! cmp -s "$work/installed.png" "$work/bare.png" || fail "the demo track looks the same without textures"

# ---- the installed editor opens the demo track with its textures and
# keeps the user's settings in the user's folder: its window is titled after
# the track and has an icon, it draws other than a copy whose textures are
# gone, and on exit its settings (the demo track among the recent files) go
# to ~/.config, never into the shared data folder. Needs a display (the suite
# runs under xvfb-run).
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: the editor part is skipped"
  exit 0
fi
cp -a "$prefix" "$work/bare-prefix"
rm -rf "$work/bare-prefix/share/zyntraquarrex/teratextures"
for copy in "$prefix" "$work/bare-prefix"; do
  name=$(basename "$copy")
  "$here/run_editor.sh" "$copy/bin/ZyntraQuarrex" "$copy/share/zyntraquarrex/tracks/Demo.zytrack" \
    "$work/home-$name" "$work/editor-$name.png"
  [ ! -e "$copy/share/zyntraquarrex/ZyntraQuarrex.ini" ] || fail "settings were written into the shared data folder"
  settings=$work/home-$name/.config/ZyntraQuarrex/ZyntraQuarrex.ini
  [ -f "$settings" ] || fail "the editor kept no settings in the user's folder"
  grep -q "^0RF=$copy/share/zyntraquarrex/tracks/Demo.zytrack" "$settings" ||
    fail "the demo track is not the first recent file"
done
diff=$(compare -metric AE "$work/editor-prefix.png" "$work/editor-bare-prefix.png" null: 2>&1 || true)
[ "${diff%% *}" != 0 ] || fail "the editor draws the demo track the same without textures"
echo "installed layout, validators, quarrex and the editor: ok"
