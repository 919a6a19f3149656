#pragma once

// Start-up measurement: with ZQ_REPORT_FIRST_FRAME set, the editor prints
//   first-frame <steady clock nanoseconds> <view width>x<view height>
// on stdout once it has drawn its first frame with the opened document, and
// exits at once (nothing saved, nothing cleaned up). Before that line come
// the steps start-up marked on the way, one line each,
//   phase <name> <steady clock nanoseconds>
// The start-up benchmark compares the first frame with a bare OpenGL
// window's and says where the time went.

namespace zq {

// True when the environment asks for the report (read once).
bool FirstFrameReportAsked();

// With the report asked for, notes the moment start-up reaches a step; any
// thread may. `name` must outlive the program (a literal).
void MarkStartupPhase(const char* name);

// Prints the steps and the line and ends the process. The caller finishes
// the frame's GL commands first, so the time covers the whole frame.
[[noreturn]] void ReportFirstFrameAndExit(int viewWidth, int viewHeight);

}  // namespace zq
