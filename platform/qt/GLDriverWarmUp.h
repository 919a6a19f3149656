#pragma once

// Loading the GL driver and setting GLX up on the application's X display
// take the better part of the time to a first frame, and the main thread
// would do both when the window is first shown. A thread of its own does
// them while the main window is built instead; when the window is shown,
// Qt finds the driver loaded (and the display set up, if the thread is done
// by then; Mesa sorts out two threads setting up one display at once). The
// thread then makes a context of its own and drops it, which sets up what
// all contexts share before Qt makes its first.
//
// After the QApplication, before building the window: Prepare with no
// thread of ours at work yet, then Start (other threads of ours may start
// in between).

#include <thread>

namespace zq {

class GLDriverWarmUp {
public:
    // Does on the calling (main) thread what building the window would do
    // while the driver is being loaded and would then wait for: loading Qt's
    // plugins, starting Qt's D-Bus thread (both take the dynamic loader's
    // lock, held by the driver's loading for some 16 ms). Nothing happens
    // off X11 (no display of Qt's to set up).
    void Prepare();
    // Starts the thread (Prepare first if it was not called).
    void Start();
    // Waits for the thread; at once when it is done or never ran.
    void Finish();
    ~GLDriverWarmUp() { Finish(); }

private:
    void* display_ = nullptr;  // Qt's Display, once prepared
    bool prepared_ = false;
    std::thread thread_;
};

}  // namespace zq
