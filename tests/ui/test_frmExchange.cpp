// The import and 3DS export dialogs offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "CountingObserver.h"
#include "FakePlatform.h"
#include "Fixture.h"
#include "TerrainBuilder.h"
#include "exchange/Chunk3DS.h"
#include "ui/frm3DSExport.h"
#include "ui/frmExportHeights.h"
#include "ui/frmImportPicture.h"
#include "ui/frmImportTerragen.h"
#include "ui/frmPreview.h"

namespace zq {
namespace {

struct Editorish {
    Terrain terrain;
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    fixture::CountingObserver observer;
    int closes = 0;

    Editorish() {
        terrain.GroundTexture = "teratextures\\Mine.jpg";
        terrain.GroundRepeats = 3;
    }
    ImportTarget Target() {
        return ImportTarget{{terrain, mesh, doc, history, &observer}, [this] { ++closes; }};
    }
};

ImportGrid RawGrid(int32_t x, int32_t z, std::vector<float> values) {
    ImportGrid g;
    g.ImportPointsX = x;
    g.ImportPointsZ = z;
    g.ImportHeights.Allocate(x, z);
    for (int32_t i = 0; i < x * z; ++i)
        g.ImportHeights(static_cast<std::size_t>(i / x), static_cast<std::size_t>(i % x)) =
            values[static_cast<std::size_t>(i)];
    return g;
}

// The height export's size: the terrain's own grid first (nothing
// resampled), then the engine sizes; OK and Cancel end it.
TEST(frmExportHeights, OffersTheTerrainsGridThenTheEngineSizes) {
    frmExportHeights dialog(205, 180, nullptr);
    ASSERT_EQ(dialog.cboPoints->count(), 6);
    EXPECT_EQ(dialog.cboPoints->itemText(0), "As the terrain (205 x 180)");
    EXPECT_EQ(dialog.cboPoints->itemText(2), "513 x 513 (resampled)");
    EXPECT_EQ(dialog.ChosenPoints(), 0);
    dialog.cboPoints->setCurrentIndex(3);
    EXPECT_EQ(dialog.ChosenPoints(), 1025);
    EXPECT_EQ(dialog.windowTitle(), "Export Height Data...");
    dialog.show();
    QTest::mouseClick(dialog.btnMain[0], Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    frmExportHeights other(4, 4, nullptr);
    other.show();
    QTest::mouseClick(other.btnMain[1], Qt::LeftButton);
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST(frmImportTerragen, PreviewFollowsWaterAndOkBuildsTheTerrain) {
    Editorish e;
    frmImportTerragen f(RawGrid(3, 2, {128, 127, 0, 5, 200, 256}), e.Target(), nullptr);
    EXPECT_EQ(f.windowTitle(), "Import Terragen Terrain File...");
    EXPECT_EQ(f.hsWaterHeight->minimum(), 0);
    EXPECT_EQ(f.hsWaterHeight->maximum(), 128);
    EXPECT_EQ(f.hsWaterHeight->pageStep(), 10);
    EXPECT_EQ(f.hsWaterHeight->value(), 0);
    EXPECT_TRUE(f.chkWater->isChecked());
    EXPECT_EQ(f.Label1->text(), "Water Height:");
    EXPECT_EQ(f.findChild<QPushButton*>("btnMain1")->text(), "Cancel");
    EXPECT_EQ(f.pbMain->PixelAt(0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(f.pbMain->PixelAt(2, 1), qRgb(0, 255, 0));

    f.hsWaterHeight->setValue(10);
    EXPECT_EQ(f.pbMain->PixelAt(2, 0), qRgb(0, 0, 225));  // raw 0, 10 under water
    QTest::mouseClick(f.chkWater, Qt::LeftButton);
    EXPECT_FALSE(f.chkWater->isChecked());
    EXPECT_EQ(f.pbMain->PixelAt(2, 0), qRgb(0, 0, 0));  // green 0: no water any more
    QTest::mouseClick(f.chkWater, Qt::LeftButton);

    f.btnMain[0]->click();
    EXPECT_EQ(e.terrain.PointsX, 3);
    EXPECT_EQ(e.terrain.PointsZ, 2);
    EXPECT_NEAR(e.terrain.SpacingX, 1024.0f / 3, 1e-3);
    EXPECT_TRUE(e.terrain.WaterEnabled);
    EXPECT_FLOAT_EQ(e.terrain.Heights(0, 0), 118.0f / 1.7f);
    EXPECT_EQ(e.terrain.Heights(0, 2), -10.0f);
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\Mine.jpg");  // kept
    EXPECT_FALSE(e.terrain.WaterTexture.empty());                  // defaults where empty
    EXPECT_TRUE(e.doc.TerrainPresent);
    EXPECT_EQ(e.mesh.PointsX, 3);
    EXPECT_EQ(e.observer.changes, 1);
    EXPECT_EQ(e.closes, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(frmImportTerragen, CancelLeavesTheTerrain) {
    Editorish e;
    frmImportTerragen f(RawGrid(2, 2, {1, 2, 3, 4}), e.Target(), nullptr);
    f.btnMain[1]->click();
    EXPECT_EQ(e.terrain.PointsX, 0);
    EXPECT_FALSE(e.doc.TerrainPresent);
    EXPECT_EQ(e.observer.changes, 0);
    EXPECT_EQ(e.closes, 1);
}

TEST(frmImportPicture, StructureWaterAndInvert) {
    Editorish e;
    std::vector<float> grey(16 * 16, 255.0f);
    frmImportPicture f(RawGrid(16, 16, grey), e.Target(), nullptr);
    EXPECT_EQ(f.windowTitle(), "Import Picture...");
    EXPECT_TRUE(f.optTeraStruct[1]->isChecked());
    EXPECT_EQ(f.optTeraStruct[2]->text(), "High Detail");
    EXPECT_EQ(f.Frame1->title(), "Terrain Structure");
    EXPECT_EQ(f.Frame2->title(), "Water Level");
    EXPECT_FALSE(f.chkInvert->isChecked());
    EXPECT_EQ(f.TargetPoints(), 205);
    EXPECT_EQ(f.pbMain->PixelAt(0, 0), qRgb(0, 255, 0));

    QTest::mouseClick(f.chkInvert, Qt::LeftButton);
    f.hsWaterHeight->setValue(20);
    EXPECT_EQ(f.pbMain->PixelAt(0, 0), qRgb(0, 0, 195));
    QTest::mouseClick(f.chkWater, Qt::LeftButton);
    EXPECT_EQ(f.pbMain->PixelAt(0, 0), qRgb(0, 0, 0));
    f.optTeraStruct[2]->setChecked(true);
    EXPECT_EQ(f.TargetPoints(), 409);

    f.btnMain[0]->click();
    EXPECT_EQ(e.terrain.PointsX, 409);
    EXPECT_FALSE(e.terrain.WaterEnabled);
    EXPECT_EQ(e.terrain.Heights(0, 0), 0.0f);  // white inverted, no water
    EXPECT_EQ(e.observer.changes, 1);
    EXPECT_EQ(e.closes, 1);
}

// Both import dialogs show the water height as a number beside the bar, and
// the number follows the bar however it is moved.
TEST(ImportDialogs, TheWaterHeightShowsAsANumberBesideTheBar) {
    Editorish e;
    frmImportTerragen terragen(RawGrid(2, 2, {1, 2, 3, 4}), e.Target(), nullptr);
    frmImportPicture picture(RawGrid(2, 2, {1, 2, 3, 4}), e.Target(), nullptr);
    for (QDialog* dialog : {static_cast<QDialog*>(&terragen), static_cast<QDialog*>(&picture)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        auto* bar = dialog->findChild<QScrollBar*>("hsWaterHeight");
        auto* number = dialog->findChild<QLabel*>("lblWaterHeight");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(number->isVisible());
        EXPECT_EQ(number->parentWidget(), bar->parentWidget());
        EXPECT_EQ(number->text(), "0");
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_PageDown);  // a page of 10
        EXPECT_EQ(number->text(), "10");
        bar->setValue(128);
        EXPECT_EQ(number->text(), "128");
        bar->setValue(37);
        EXPECT_EQ(number->text(), "37");
        // The number sits beside the bar, not over it.
        const QRect barArea(bar->mapTo(dialog, QPoint(0, 0)), bar->size());
        const QRect numberArea(number->mapTo(dialog, QPoint(0, 0)), number->size());
        EXPECT_FALSE(barArea.intersects(numberArea));
        dialog->hide();
    }
    EXPECT_EQ(terragen.lblWaterHeight->text(), "37");
    EXPECT_EQ(picture.lblWaterHeight->text(), "37");
}

struct frm3DSExportTest : ::testing::Test {
    Terrain terrain;
    DocumentState doc;
    TrackTrace trace;
    fixture::FakePlatform platform;

    frm3DSExportTest() {
        terrain = test::BuildTerrain(4, 4, 256, 256);
        terrain.GroundRepeats = 2;
        doc.TerrainPresent = true;
    }
    Export3DSTarget Target() { return Export3DSTarget{terrain, doc, trace, platform}; }
};

TEST_F(frm3DSExportTest, OpensWithItsDefaults) {
    for (bool loaded : {false, true}) {
        doc.TrackLoaded = loaded;
        frm3DSExport f(Target(), nullptr);
        EXPECT_EQ(f.windowTitle(), "Export 3DS Object...");
        EXPECT_FALSE(f.isModal());
        EXPECT_TRUE(f.chkExportCoords->isChecked());
        EXPECT_EQ(f.chkExportTrack->isChecked(), loaded);
        EXPECT_EQ(f.Frame2->isEnabled(), loaded);
        EXPECT_EQ(f.lblTrackColor[2]->isEnabled(), loaded);
        EXPECT_EQ(f.lblTerrainInfo[1]->text(), "Ambient Color:");
        const int32_t terra[3] = {0x008000, 0x004000, 0x00C000};  // words: red lowest
        const int32_t track[3] = {0xC0C0C0, 0x404040, 0xFFFFFF};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.SwatchColour(f.lblTerraColor[i]), terra[i]) << i;
            EXPECT_EQ(f.SwatchColour(f.lblTrackColor[i]), track[i]) << i;
        }
    }
}

TEST_F(frm3DSExportTest, SwatchClickTakesOnlyAnAcceptedColour) {
    frm3DSExport f(Target(), nullptr);
    platform.colourAnswers = {0x102030};  // the platform speaks 0xRRGGBB
    QTest::mouseClick(f.lblTerraColor[1], Qt::LeftButton);
    EXPECT_EQ(f.SwatchColour(f.lblTerraColor[1]), 0x302010);
    EXPECT_EQ(f.SwatchColour(f.lblTerraColor[0]), 0x008000);
    QTest::mouseClick(f.lblTerraColor[0], Qt::LeftButton);  // cancelled
    EXPECT_EQ(f.SwatchColour(f.lblTerraColor[0]), 0x008000);
}

TEST_F(frm3DSExportTest, CancelledFileDialogWritesNothing) {
    frm3DSExport f(Target(), nullptr);
    f.show();
    f.btnOkay->click();
    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].title, "Export 3DStudioMax...");
    EXPECT_EQ(f.pbStatus->Filled(), 0.0f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.Model().Objects.empty());
}

TEST_F(frm3DSExportTest, ExportWritesTheFileWithTheSwatchColours) {
    const std::string dir = fixture::TempDir("frm3ds");
    platform.saveAnswers = {dir + "/t.3ds"};
    frm3DSExport f(Target(), nullptr);
    f.SetSwatchColour(f.lblTerraColor[1], 0x030201);  // ambient R 1, G 2, B 3
    f.chkExportCoords->setChecked(false);
    f.show();
    f.btnOkay->click();
    EXPECT_EQ(f.pbStatus->Filled(), 100.0f);
    EXPECT_FALSE(f.btnOkay->isEnabled());
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(f.Model().Materials.size(), 1u);
    EXPECT_EQ(f.Model().Materials[0].Ambient, (Rgb3{1, 2, 3}));
    const auto file = testutil::Walk3DS(fixture::ReadFile(dir + "/t.3ds"));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.objects.size(), 1u);
    EXPECT_EQ(file.objects[0].faces, 18);
    EXPECT_EQ(file.objects[0].uvs, -1);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(frm3DSExportTest, WriteFailureIsReported) {
    platform.saveAnswers = {"/nonexistent-folder/t.3ds"};
    frm3DSExport f(Target(), nullptr);
    f.btnOkay->click();
    EXPECT_EQ(platform.messages.size(), 1u);
}

}  // namespace
}  // namespace zq
