#pragma once

// Start-up measurement: with ZQ_REPORT_FIRST_FRAME set, the editor prints
//   first-frame <steady clock nanoseconds> <view width>x<view height>
// on stdout once it has drawn its first frame with the opened document, and
// exits at once (nothing saved, nothing cleaned up). The start-up benchmark
// compares that moment with a bare OpenGL window's.

namespace zq {

// True when the environment asks for the report (read once).
bool FirstFrameReportAsked();

// Prints the line and ends the process. The caller finishes the frame's GL
// commands first, so the time covers the whole frame.
[[noreturn]] void ReportFirstFrameAndExit(int viewWidth, int viewHeight);

}  // namespace zq
