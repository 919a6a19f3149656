#pragma once

// Runs a sequence of batches of rectangular tiles on several threads so that
// the result is the same as running them one after the other on one thread,
// batch by batch and, within a batch, in any order.
//
// That holds when the tiles of one batch share no point (so they may run in
// any order or at once) and a tile reads and writes only its own points and
// what the tiles of the batch before left behind. A tile then waits only for
// the tiles of the batch before that share a point with it, not for the
// whole batch: a core held up in one tile holds up its neighbours in the
// next batch, not every other core. Several batches are under way at once.
//
// Each batch's own data lives in one of kSlots slots (batch n in slot
// n % kSlots), which the caller keeps: the scheduler prepares a batch into a
// slot only once the batch that last used it and the one after that are done,
// so a running tile may read the slot of the batch before its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zq {

// A tile's points, inclusive.
struct TileRect {
    int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
};

// One tile to run.
struct TileJob {
    int32_t Batch = 0;
    int32_t Slot = 0;
    std::size_t Tile = 0;
    // The tiles of the batch before (in its slot) that share a point with
    // this one, in their order; empty for the first batch.
    const std::vector<std::size_t>* Before = nullptr;
};

// Runs tiles on the thread it was made on.
using TileRunner = std::function<void(const TileJob&)>;

struct TileWork {
    // On the starting thread: fills `tiles` for batch `batch` into slot `slot`
    // (no other thread reads the slot meanwhile). False: there is no such
    // batch and the work ends once every batch before is done.
    std::function<bool(int32_t batch, int32_t slot, std::vector<TileRect>& tiles)> Prepare;
    // Whether batch `batch` can be prepared only once every batch before it
    // is done (its tiles depend on how the others ended).
    std::function<bool(int32_t batch)> WaitsForAll;
    // Called once on each thread that runs tiles, on that thread (so on
    // several at once): the runner
    // it returns runs that thread's tiles (so what it reads at every step is
    // its own and shares no cache line with other threads' writes).
    std::function<TileRunner()> MakeRunner;
    // Optional, under the scheduler's lock: how much work a ready tile holds.
    // Of the ready tiles those of the oldest batch run first, then the
    // larger ones.
    std::function<std::size_t(const TileJob&)> Load;
    // Optional, on the starting thread: at the start (0) and whenever more
    // batches are done (the count of batches done, all before it); false
    // stops the work.
    std::function<bool(int32_t batchesDone)> Progress;
};

class TileScheduler {
public:
    static constexpr int32_t kSlots = 10;

    // threads: how many run tiles, the starting one included (at least 1).
    explicit TileScheduler(int32_t threads) : threads_(threads < 1 ? 1 : threads) {}

    // Runs batches until Prepare says there are no more; false when Progress
    // stopped it (the tiles under way finish first).
    bool Run(const TileWork& work) const;

private:
    int32_t threads_;
};

}  // namespace zq
