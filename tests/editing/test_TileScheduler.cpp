// The tile scheduler: batches of tiles on many threads give what one thread
// gives running them in order, a tile waits for the tiles before that share
// a point with it, a batch's slot is not prepared again while a tile may
// still read it, and progress sees every batch and can stop the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "editing/TileScheduler.h"

namespace zq {
namespace {

constexpr int32_t kSide = 96;  // points each way
constexpr int32_t kTile = 16;

// The area cut into tiles of kTile points, shifted by half a tile in every
// other batch (as droplet batches are), so each tile of a batch shares
// points with up to four of the batch before.
std::vector<TileRect> Tiles(int32_t seq) {
    const int32_t shift = seq % 2 ? kTile / 2 : 0;
    std::vector<int32_t> starts{0};
    for (int32_t s = shift > 0 ? shift : kTile; s < kSide; s += kTile) starts.push_back(s);
    starts.push_back(kSide);
    std::vector<TileRect> tiles;
    for (std::size_t z = 0; z + 1 < starts.size(); ++z)
        for (std::size_t x = 0; x + 1 < starts.size(); ++x)
            tiles.push_back(TileRect{starts[x], starts[z], starts[x + 1] - 1, starts[z + 1] - 1});
    return tiles;
}

bool Overlap(const TileRect& a, const TileRect& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Work whose result depends on the order each point is visited in: every
// tile folds its batch and index into its points. Tiles of a batch touch
// other points, so the order among them must not matter, while a point's
// visits by successive batches must come in batch order.
struct FoldWork {
    explicit FoldWork(int32_t count) : batches(count) {}
    int32_t batches;
    std::vector<uint64_t> grid = std::vector<uint64_t>(kSide * kSide, 1);
    std::vector<std::vector<TileRect>> slotTiles = std::vector<std::vector<TileRect>>(TileScheduler::kSlots);
    std::vector<std::atomic<int32_t>> tilesDone = std::vector<std::atomic<int32_t>>(1000);
    std::atomic<int32_t> wrongBefore{0}, slotInUse{0}, unfinishedBefore{0};
    std::vector<int32_t> progress;
    bool jitter = false;

    TileWork Work() {
        TileWork w;
        w.WaitsForAll = [](int32_t) { return false; };
        w.Prepare = [this](int32_t seq, int32_t slot, std::vector<TileRect>& tiles) {
            if (seq >= batches) return false;
            // The slot's last two batches must be done: their tiles read it.
            for (int32_t old = seq - TileScheduler::kSlots; old <= seq - TileScheduler::kSlots + 1; ++old)
                if (old >= 0 && tilesDone[static_cast<std::size_t>(old)] != static_cast<int32_t>(Tiles(old).size()))
                    ++slotInUse;
            tiles = Tiles(seq);
            slotTiles[static_cast<std::size_t>(slot)] = tiles;
            return true;
        };
        w.MakeRunner = [this]() -> TileRunner { return [this](const TileJob& job) { Run(job); }; };
        w.Progress = [this](int32_t done) {
            progress.push_back(done);
            return true;
        };
        return w;
    }

    void Run(const TileJob& job) {
        const std::vector<TileRect>& tiles = slotTiles[static_cast<std::size_t>(job.Slot)];
        const TileRect r = tiles[job.Tile];
        if (job.Batch > 0) {
            std::vector<std::size_t> expected;
            const std::vector<TileRect> prev = Tiles(job.Batch - 1);
            for (std::size_t d = 0; d < prev.size(); ++d)
                if (Overlap(r, prev[d])) expected.push_back(d);
            if (*job.Before != expected) ++wrongBefore;
        }
        if (jitter && (job.Tile * 7 + static_cast<std::size_t>(job.Batch)) % 5 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (int32_t z = r.Top; z <= r.Bottom; ++z)
            for (int32_t x = r.Left; x <= r.Right; ++x) {
                uint64_t& g = grid[static_cast<std::size_t>(z * kSide + x)];
                g = g * 1000003u + static_cast<uint64_t>(job.Batch) * 131u + job.Tile;
            }
        ++tilesDone[static_cast<std::size_t>(job.Batch)];
    }
};

TEST(TileScheduler, ManyThreadsGiveWhatOneGives) {
    FoldWork one(40);
    ASSERT_TRUE(TileScheduler(1).Run(one.Work()));
    for (const int32_t threads : {2, 3, 8, 16}) {
        FoldWork many(40);
        many.jitter = true;
        ASSERT_TRUE(TileScheduler(threads).Run(many.Work()));
        EXPECT_TRUE(many.grid == one.grid) << threads << " threads";
        EXPECT_EQ(many.wrongBefore, 0);
        EXPECT_EQ(many.slotInUse, 0) << threads << " threads";
        for (int32_t b = 0; b < 40; ++b)
            EXPECT_EQ(many.tilesDone[static_cast<std::size_t>(b)], static_cast<int32_t>(Tiles(b).size()));
        // Told at the start and as batches finish, in order, up to the last.
        ASSERT_FALSE(many.progress.empty());
        EXPECT_EQ(many.progress.front(), 0);
        EXPECT_TRUE(std::is_sorted(many.progress.begin(), many.progress.end()));
        EXPECT_EQ(many.progress.back(), 40);
    }
}

// A tile starts only once every tile of the batch before sharing a point
// with it has finished; tiles that share none may run at the same time.
TEST(TileScheduler, ATileWaitsOnlyForTheTilesBeforeItThatItTouches) {
    std::mutex m;
    std::vector<std::vector<char>> finished(12);
    int32_t early = 0, ahead = 0;
    std::atomic<int32_t> running{0}, mostAtOnce{0};
    TileWork w;
    w.WaitsForAll = [](int32_t) { return false; };
    w.Prepare = [&](int32_t seq, int32_t, std::vector<TileRect>& tiles) {
        if (seq >= 12) return false;
        tiles = Tiles(seq);
        std::lock_guard g(m);
        finished[static_cast<std::size_t>(seq)].assign(tiles.size(), 0);
        return true;
    };
    w.MakeRunner = [&]() -> TileRunner {
        return [&](const TileJob& job) {
            {
                std::lock_guard g(m);
                if (job.Batch > 0) {
                    const std::vector<char>& before = finished[static_cast<std::size_t>(job.Batch - 1)];
                    for (const std::size_t d : *job.Before)
                        if (!before[d]) ++early;
                    // Started while the batch before is still under way.
                    if (std::find(before.begin(), before.end(), 0) != before.end()) ++ahead;
                }
            }
            const int32_t now = ++running;
            int32_t most = mostAtOnce;
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            // One tile of every other batch takes far longer, so the other
            // cores reach the tiles of the next batch while it runs.
            const bool slow = job.Tile == 3 && job.Batch % 2 == 0;
            std::this_thread::sleep_for(std::chrono::microseconds(slow ? 10000 : 100));
            --running;
            std::lock_guard g(m);
            finished[static_cast<std::size_t>(job.Batch)][job.Tile] = 1;
        };
    };
    ASSERT_TRUE(TileScheduler(6).Run(w));
    EXPECT_EQ(early, 0);
    EXPECT_GT(ahead, 0);
    EXPECT_GT(mostAtOnce, 1);
}

// A batch that depends on how all before it ended is prepared only once
// they are all done; a batch with no tiles is done at once.
TEST(TileScheduler, ABatchThatWaitsForAllComesAfterAll) {
    std::atomic<int32_t> done{0};
    int32_t doneAtPrepare = -1;
    int32_t prepared = 0;
    TileWork w;
    w.WaitsForAll = [](int32_t seq) { return seq >= 5; };
    w.Prepare = [&](int32_t seq, int32_t, std::vector<TileRect>& tiles) {
        if (seq == 7) return false;
        if (seq == 5) doneAtPrepare = done;
        if (seq != 6) tiles = Tiles(seq);
        ++prepared;
        return true;
    };
    w.MakeRunner = [&]() -> TileRunner { return [&](const TileJob&) { ++done; }; };
    ASSERT_TRUE(TileScheduler(4).Run(w));
    int32_t before = 0;
    for (int32_t b = 0; b < 5; ++b) before += static_cast<int32_t>(Tiles(b).size());
    EXPECT_EQ(doneAtPrepare, before);
    EXPECT_EQ(prepared, 7);
    EXPECT_EQ(done, before + static_cast<int32_t>(Tiles(5).size()));
}

TEST(TileScheduler, ProgressStopsTheWork) {
    for (const int32_t threads : {1, 4}) {
        std::atomic<int32_t> prepared{0};
        int32_t calls = 0;
        TileWork w;
        w.WaitsForAll = [](int32_t) { return false; };
        w.Prepare = [&](int32_t seq, int32_t, std::vector<TileRect>& tiles) {
            if (seq >= 1000) return false;
            ++prepared;
            tiles = Tiles(seq);
            return true;
        };
        w.MakeRunner = [&]() -> TileRunner {
            return [](const TileJob&) { std::this_thread::sleep_for(std::chrono::microseconds(50)); };
        };
        w.Progress = [&](int32_t) { return ++calls < 3; };
        EXPECT_FALSE(TileScheduler(threads).Run(w));
        EXPECT_EQ(calls, 3);
        EXPECT_LT(prepared, 1000);
    }
}

}  // namespace
}  // namespace zq
