// The main window's status bar says what an import, an export or a terrain
// dialog did: the file and the grid, what the tool changed; nothing when
// the command was cancelled or refused.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <filesystem>

#include "Fixture.h"
#include "MainWindowFixture.h"
#include "ui/frmErode.h"

namespace zq {
namespace {

QString Status(test::MainWindowFixture& f) { return f.window->statusBar()->currentMessage(); }

TEST(MainWindowStatus, AnExportNamesTheFileAndTheGrid) {
    test::MainWindowFixture f;
    f.GiveTerrain();
    const std::string dir = fixture::TempDir("status-export");
    f.platform.saveAnswers.push_back(dir + "/Out.ter");
    f.window->mnuExportTerragen_Click();
    ASSERT_TRUE(std::filesystem::exists(dir + "/Out.ter"));
    EXPECT_EQ(Status(f).toStdString(), "Exported Out.ter: 100 \u00d7 100 points");

    f.window->statusBar()->clearMessage();
    f.window->mnuExportTerrain_Click();  // cancelled: nothing written, nothing said
    EXPECT_EQ(Status(f), "");
    f.platform.saveAnswers.push_back(dir + "/gone/Out.zytera");  // a folder that is not there
    f.platform.messageAnswers.push_back(MessageResult::Ok);
    f.window->mnuExportTerrain_Click();
    EXPECT_EQ(Status(f), "");
}

TEST(MainWindowStatus, AnImportNamesTheFileAndTheNewGridUnlessRefused) {
    test::MainWindowFixture f;
    f.GiveTerrain();
    const std::string dir = fixture::TempDir("status-import");
    const std::string file = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(8, 6).Serialize());
    f.editor.settings.AskImportOverwrite = AskFirstChoice;
    f.platform.openAnswers.push_back(file);
    f.window->mnuImportTerrain_Click();
    ASSERT_EQ(f.editor.scene.terrain.PointsX, 8);
    EXPECT_EQ(Status(f).toStdString(), "Imported Ground.zytera: 8 \u00d7 6 points");

    // Refused ("never") or cancelled: no word of an import.
    f.window->statusBar()->clearMessage();
    f.editor.settings.AskImportOverwrite = AskSecondChoice;
    f.platform.openAnswers.push_back(file);
    f.window->mnuImportTerrain_Click();
    EXPECT_EQ(Status(f), "");
    f.editor.settings.AskImportOverwrite = AskFirstChoice;
    f.window->mnuImportTrack_Click();  // the open dialog cancelled
    EXPECT_EQ(Status(f), "");
}

// Erode from the menu: its dialog opens with the last run's choices, and
// the status bar says what the run did.
TEST(MainWindowStatus, ErodeSaysWhatItDidAndIsRememberedForNextTime) {
    test::MainWindowFixture f;
    f.GiveTerrain();
    for (int32_t z = 0; z < 100; ++z)
        for (int32_t x = 0; x < 100; ++x) f.editor.scene.terrain.Heights(z, x) = (x % 2) ? 30.0f : 20.0f;
    BuildTerrainMesh(f.editor.scene.terrain, f.editor.mesh);
    f.editor.settings.dialogs.Erode.Process = ErosionProcess::Thermal;
    f.editor.settings.dialogs.Erode.Thermal.Iterations = 3;
    int opened = -1;
    test::WithModal([&] { f.window->mnuErode_Click(); },
                    [&](QWidget* modal) {
                        auto* erode = qobject_cast<frmErode*>(modal);
                        ASSERT_NE(erode, nullptr);
                        opened = erode->txtStrength->value();
                        erode->txtStrength->setValue(4);
                        erode->btnMain[0]->click();
                    });
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(f.editor.settings.dialogs.Erode.Thermal.Iterations, 4);
    EXPECT_TRUE(Status(f).startsWith("Eroded the terrain (4 iterations): ")) << Status(f).toStdString();
}

}  // namespace
}  // namespace zq
