// Long work off the window's thread: the Qt platform's progress box with
// Cancel, and the height-data import run through it (a cancelled import
// leaves the terrain and the history as they were).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <thread>

#include "CountingObserver.h"
#include "ui/QtPlatform.h"
#include "workflow/HeightImport.h"

namespace zq {
namespace {

// Cancels the progress box the first time it is seen on screen, and closes
// the report's information box.
class Canceller {
public:
    Canceller() {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                    seen = true;
                    p->cancel();
                }
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->accept();
            }
        });
        poll_.start();
    }
    bool seen = false;

private:
    QTimer poll_;
};

TEST(LongWork, RunsOffTheWindowThreadAndCancelStopsIt) {
    QtPlatform platform;
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id ranOn;
    bool ended = false;
    EXPECT_TRUE(platform.RunLongWork("Quick...", [&](const std::function<bool(double)>& keepGoing) {
        ranOn = std::this_thread::get_id();
        ended = keepGoing(1.0);
    }));
    EXPECT_NE(ranOn, window);
    EXPECT_TRUE(ended);

    // Work that would run for a minute ends soon after Cancel.
    Canceller cancel;
    int steps = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool finished = platform.RunLongWork("Slow...", [&](const std::function<bool(double)>& keepGoing) {
        for (; steps < 60000 && keepGoing(steps / 60000.0); ++steps)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_FALSE(finished);
    EXPECT_TRUE(cancel.seen) << "no progress box was shown";
    EXPECT_LT(steps, 60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// A raster read slowly, as a large GIS file is: each row asks whether to go on.
class SlowSource final : public HeightSource {
public:
    SlowSource() {
        Width = Height = 3000;
        Kind = "slow raster";
        HasUnits = true;
    }
    Status ReadRow(int32_t row, double* values, uint8_t*) override {
        if (KeepReading && !KeepReading()) return Status::FileFailure("the reading was cancelled");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int32_t c = 0; c < Width; ++c) values[c] = 0.01 * (row + c);
        return {};
    }
};

TEST(LongWork, ACancelledHeightImportLeavesTheTerrainAndHistoryAlone) {
    Terrain terrain;
    terrain.PointsX = terrain.PointsZ = 4;
    terrain.Heights.Allocate(4, 4);
    terrain.Heights(1, 1) = 7.0f;
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    fixture::CountingObserver observer;
    const DocumentDoor door{terrain, mesh, doc, history, &observer};
    QtPlatform platform;
    SlowSource source;
    HeightImportOptions options;
    options.PointsX = options.PointsZ = 64;

    Canceller cancel;
    EXPECT_FALSE(ImportHeightDataIntoTerrain(door, source, options, "/data/slow.tif", platform));
    EXPECT_TRUE(cancel.seen);
    EXPECT_EQ(terrain.PointsX, 4);
    EXPECT_EQ(terrain.Heights(1, 1), 7.0f);
    EXPECT_FALSE(doc.TerrainModified);
    EXPECT_EQ(observer.changes, 0);
    EXPECT_FALSE(source.KeepReading) << "the source still asks a finished import";

    // Run to its end, the same import replaces the terrain as one step.
    GridSource small;
    small.Width = small.Height = 3;
    small.Kind = "test grid";
    small.HasUnits = true;
    small.Values = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    options.PointsX = options.PointsZ = 3;
    options.Extent = ExtentMode::Stretch;
    EXPECT_TRUE(ImportHeightDataIntoTerrain(door, small, options, "/data/small.tif", platform));
    EXPECT_EQ(terrain.PointsX, 3);
    EXPECT_FLOAT_EQ(terrain.Heights(2, 2), 8.0f);
    EXPECT_EQ(observer.changes, 1);
}

}  // namespace
}  // namespace zq
