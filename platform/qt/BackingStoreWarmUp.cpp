#include "platform/qt/BackingStoreWarmUp.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace zq {

void BackingStoreWarmUp::Start(QWidget& window) {
#ifdef MADV_POPULATE_WRITE
    if (thread_.joinable()) return;
    QBackingStore* store = window.backingStore();
    if (!store) return;
    // Made now at the size Qt gives it at the first paint (the window's,
    // unscaled), which then finds it made.
    store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull()) return;
    const auto first = reinterpret_cast<std::uintptr_t>(image->constBits());
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = first & ~(page - 1);
    const std::size_t length = static_cast<std::size_t>(image->sizeInBytes()) + (first - start);
    // Makes the pages present and writable without writing to them, so Qt
    // may paint meanwhile; a kernel without it refuses (EINVAL) and the first
    // paint touches them as before.
    thread_ = std::thread([start, length] { ::madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE); });
#else
    (void)window;
#endif
}

void BackingStoreWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace zq
