#pragma once

// A window's backing store (the picture Qt paints its widgets into) is
// allocated at the first paint and filled at once; on a machine where a page
// fault is dear, touching its fresh pages is most of the first paint. Made
// at its size ahead of time, its pages are put in place by a thread of its
// own (the pages only: what is in them stays as it is) while the window's
// first frame is prepared.

#include <thread>

class QWidget;

namespace zq {

class BackingStoreWarmUp {
public:
    // For a window that has been shown (its backing store exists).
    void Start(QWidget& window);
    // Before the first paint; at once when nothing was started.
    void Finish();
    ~BackingStoreWarmUp() { Finish(); }

private:
    std::thread thread_;
};

}  // namespace zq
