#include "editing/TileScheduler.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace zq {
namespace {

bool Overlap(const TileRect& a, const TileRect& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// What the scheduler keeps of a batch beside the caller's own data.
struct Slot {
    std::vector<TileRect> tiles;
    std::vector<std::vector<std::size_t>> before;  // tiles of the batch before sharing a point
    std::vector<std::vector<std::size_t>> after;   // tiles of the batch after sharing a point
    std::vector<int32_t> pending;                  // of `before`, those not yet done
    std::vector<char> done;
    std::size_t doneCount = 0;
};

class Scheduling {
public:
    explicit Scheduling(const TileWork& work) : work_(work) {}

    bool Run(int32_t threads) {
        std::vector<std::jthread> pool;
        for (int32_t w = 1; w < threads; ++w)
            pool.emplace_back([this] {
                const TileRunner runner = work_.MakeRunner();
                std::unique_lock held(lock_);
                for (;;) {
                    wake_.wait(held, [&] { return stop_ || !ready_.empty(); });
                    if (stop_) return;
                    RunOne(held, runner);
                }
            });

        const TileRunner runner = work_.MakeRunner();
        bool completed = true;
        bool noMore = false;
        int32_t reported = -1;
        std::unique_lock held(lock_);
        for (;;) {
            if (doneUpTo_ != reported) {
                reported = doneUpTo_;
                held.unlock();
                const bool goOn = !work_.Progress || work_.Progress(reported);
                held.lock();
                if (!goOn) {
                    completed = false;
                    break;
                }
            }
            if (noMore) {
                if (doneUpTo_ == prepared_) break;
            } else if (work_.WaitsForAll(prepared_) ? prepared_ == doneUpTo_
                                                    : prepared_ <= doneUpTo_ + TileScheduler::kSlots - 2) {
                // The slot's last batch and the one after it (which read
                // it) are done, so no other thread touches the slot now.
                const int32_t seq = prepared_;
                held.unlock();
                const bool made = Prepare(seq);
                held.lock();
                if (made)
                    Enlist(seq);
                else
                    noMore = true;
                continue;
            }
            if (RunOne(held, runner)) continue;
            wake_.wait(held);
        }
        stop_ = true;
        ready_.clear();
        wake_.notify_all();
        held.unlock();
        pool.clear();
        return completed;
    }

private:
    Slot& SlotOf(int32_t seq) { return slots_[seq % TileScheduler::kSlots]; }

    static TileJob Job(int32_t seq, std::size_t tile, const Slot& slot) {
        return TileJob{seq, seq % TileScheduler::kSlots, tile, &slot.before[tile]};
    }

    // Outside the lock, on the starting thread.
    bool Prepare(int32_t seq) {
        Slot& cur = SlotOf(seq);
        cur.tiles.clear();
        if (!work_.Prepare(seq, seq % TileScheduler::kSlots, cur.tiles)) return false;
        const std::size_t n = cur.tiles.size();
        cur.before.assign(n, {});
        cur.after.assign(n, {});
        cur.pending.assign(n, 0);
        cur.done.assign(n, 0);
        cur.doneCount = 0;
        if (seq > 0) {
            // The batch before was prepared on this thread; its rectangles
            // stay as they are while it runs.
            const Slot& prev = SlotOf(seq - 1);
            for (std::size_t u = 0; u < n; ++u)
                for (std::size_t d = 0; d < prev.tiles.size(); ++d)
                    if (Overlap(cur.tiles[u], prev.tiles[d])) cur.before[u].push_back(d);
        }
        return true;
    }

    // Under the lock: a prepared batch joins the work.
    void Enlist(int32_t seq) {
        Slot& cur = SlotOf(seq);
        prepared_ = seq + 1;
        if (cur.tiles.empty()) {
            Finished();
            return;
        }
        for (std::size_t u = 0; u < cur.tiles.size(); ++u) {
            if (seq > 0) {
                Slot& prev = SlotOf(seq - 1);
                for (const std::size_t d : cur.before[u]) {
                    prev.after[d].push_back(u);
                    if (!prev.done[d]) ++cur.pending[u];
                }
            }
            if (cur.pending[u] == 0) MakeReady(seq, u);
        }
    }

    // Under the lock: the tile may run.
    void MakeReady(int32_t seq, std::size_t u) {
        const std::size_t load = work_.Load ? work_.Load(Job(seq, u, SlotOf(seq))) : 0;
        ready_.emplace(seq, -static_cast<std::ptrdiff_t>(load), u);
        wake_.notify_one();
    }

    // Under the lock: a tile has run.
    void Complete(int32_t seq, std::size_t t) {
        Slot& cur = SlotOf(seq);
        cur.done[t] = 1;
        ++cur.doneCount;
        if (seq + 1 < prepared_) {
            Slot& next = SlotOf(seq + 1);
            for (const std::size_t u : cur.after[t])
                if (--next.pending[u] == 0) MakeReady(seq + 1, u);
        }
        if (cur.doneCount == cur.tiles.size()) Finished();
    }

    // Under the lock: every tile of a batch has run (or it had none).
    void Finished() {
        while (doneUpTo_ < prepared_ && SlotOf(doneUpTo_).doneCount == SlotOf(doneUpTo_).tiles.size()) ++doneUpTo_;
        // The starting thread waits for this to prepare the next batch.
        wake_.notify_all();
    }

    // Under the lock: runs the first ready tile, if there is one.
    bool RunOne(std::unique_lock<std::mutex>& held, const TileRunner& runner) {
        if (ready_.empty()) return false;
        const auto [seq, load, t] = *ready_.begin();
        ready_.erase(ready_.begin());
        const TileJob job = Job(seq, t, SlotOf(seq));
        held.unlock();
        runner(job);
        held.lock();
        Complete(seq, t);
        return true;
    }

    const TileWork& work_;
    Slot slots_[TileScheduler::kSlots];
    std::mutex lock_;
    // Woken one thread for each tile that becomes ready; all when a batch is
    // done or the work stops.
    std::condition_variable wake_;
    // Ready tiles: the oldest batch first, then the largest load.
    std::set<std::tuple<int32_t, std::ptrdiff_t, std::size_t>> ready_;
    bool stop_ = false;
    int32_t prepared_ = 0;  // batches prepared and enlisted
    int32_t doneUpTo_ = 0;  // batches before this are all done
};

}  // namespace

bool TileScheduler::Run(const TileWork& work) const {
    Scheduling scheduling(work);
    return scheduling.Run(threads_);
}

}  // namespace zq
