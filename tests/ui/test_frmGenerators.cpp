#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "generators/GeneratorFixture.h"
#include "generators/TerrainGenerator.h"
#include "ui/frmGenerate.h"
#include "ui/frmPlaceTrees.h"

namespace zq {
namespace {

using GeneratorEditor = test::GeneratorPieces;

TEST(frmGenerate, OpensWithItsDefaults) {
    GeneratorEditor e;
    frmGenerate form(e.Target(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Terrain Generator...");
    EXPECT_EQ(form.hsMaxHeight->value(), 150);
    EXPECT_EQ(form.lblMaxHeight->text(), "150");
    EXPECT_EQ(form.hsWater->value(), 100);
    EXPECT_TRUE(form.chkSoften->isChecked());
    EXPECT_TRUE(form.chkCutTrack->isChecked());
    EXPECT_FALSE(form.chkCutTrack->isEnabled());  // no track
    EXPECT_EQ(form.chkErode->text(), "Erode after generating");
    EXPECT_FALSE(form.chkErode->isChecked());
    EXPECT_FALSE(form.btnOkay->isEnabled());
    for (QPushButton* b : form.btnMods) EXPECT_FALSE(b->isEnabled());
    e.doc.TrackLoaded = true;
    frmGenerate withTrack(e.Target(), nullptr);
    EXPECT_TRUE(withTrack.btnMods[1]->isEnabled());
    EXPECT_TRUE(withTrack.chkCutTrack->isEnabled());
}

// A distance's unit sits right beside its number, on the same line.
void ExpectUnitBeside(QWidget* dialog, const char* number, const char* unit, const char* caption) {
    SCOPED_TRACE(number);
    auto* value = dialog->findChild<QLabel*>(number);
    auto* shown = dialog->findChild<QLabel*>(unit);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), caption);
    EXPECT_TRUE(shown->isVisible());
    const QRect v(value->mapTo(dialog, QPoint(0, 0)), value->size());
    const QRect u(shown->mapTo(dialog, QPoint(0, 0)), shown->size());
    EXPECT_GE(u.left(), v.right());
    EXPECT_LT(std::abs(u.center().y() - v.center().y()), v.height());
}

TEST(GeneratorDialogs, DistancesShowTheirUnit) {
    GeneratorEditor e;
    frmGenerate generate(e.Target(), nullptr);
    generate.show();
    ExpectUnitBeside(&generate, "lblMaxHeight", "lblMaxHeightUnit", "meters");
    ExpectUnitBeside(&generate, "lblWater", "lblWaterUnit", "meters");
    generate.hsWater->setValue(60);
    EXPECT_EQ(generate.lblWater->text(), "60");  // the number alone, as the generator reads it

    frmPlaceTrees trees(e.Target(), nullptr);
    trees.show();
    ExpectUnitBeside(&trees, "lblGround", "lblGroundUnit", "Meters");
}

TEST(frmPlaceTrees, CaptionsAreSpelledRight) {
    GeneratorEditor e;
    frmPlaceTrees form(e.Target(), nullptr);
    EXPECT_EQ(form.optTrees[0]->text(), "Place Trees of Randomly Selected Type");
    EXPECT_EQ(form.optTrees[1]->text(), "Place Specific Number of Trees per Type");
    EXPECT_EQ(form.chkNearTrack->text(), "Do Not Place Trees Where They Would Collide With Track");
    for (const QLabel* label : form.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("Tree's"));
}

TEST(frmGenerate, GenerateThenOkReplacesTheTerrain) {
    GeneratorEditor e;
    frmGenerate form(e.Target(), nullptr);
    form.txtSeed->setValue(17);  // as typed into its Seed box
    form.hsWater->setValue(60);
    EXPECT_EQ(form.lblWater->text(), "60");
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    EXPECT_TRUE(form.btnOkay->isEnabled());
    for (QPushButton* b : form.btnMods) EXPECT_TRUE(b->isEnabled());
    ASSERT_FALSE(form.pbMain->pixmap().isNull());
    EXPECT_EQ(form.pbMain->pixmap().width(), 256);
    EXPECT_EQ(form.state.ShiftAtGenerate, 60);
    EXPECT_EQ(form.state.Roughness, 210.0f);
    EXPECT_EQ(e.terrain.PointsX, 0);  // untouched until OK

    const float mapValue = form.state.Map(10, 20);
    QTest::mouseClick(form.btnOkay, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(e.terrain.PointsX, 256);
    EXPECT_EQ(e.terrain.Heights(20, 10), GeneratedHeight(mapValue, true, 60, 60));
    EXPECT_TRUE(e.doc.TerrainPresent);
    EXPECT_EQ(e.observer.changes, 1);
}

TEST(frmGenerate, ErodeAfterGeneratingChangesWhatGenerateMakes) {
    GeneratorEditor e;
    frmGenerate form(e.Target(), nullptr);
    form.txtSeed->setValue(17);  // as typed into its Seed box
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    const std::vector<float> plain = form.state.GeneratorMap;
    form.chkErode->setChecked(true);
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    EXPECT_NE(form.state.GeneratorMap, plain);
    GeneratorState expected;
    SeededRandom random;
    GenerateRequest request;
    request.seed = 17;
    request.erode = true;
    RunGenerate(expected, random, request, TrackTrace{}, false);
    EXPECT_EQ(form.state.GeneratorMap, expected.GeneratorMap);
}

TEST(frmGenerate, WaterBoxRecoloursWithoutChangingTheMap) {
    GeneratorEditor e;
    frmGenerate form(e.Target(), nullptr);
    form.txtSeed->setValue(5);
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    const std::vector<float> map = form.state.GeneratorMap;
    const QImage before = form.pbMain->pixmap().toImage();
    QTest::mouseClick(form.chkWater, Qt::LeftButton);
    EXPECT_FALSE(form.chkWater->isChecked());
    EXPECT_FALSE(form.hsWater->isEnabled());
    EXPECT_FALSE(form.btnMods[2]->isEnabled());
    EXPECT_EQ(form.state.GeneratorMap, map);
    EXPECT_NE(form.pbMain->pixmap().toImage(), before);
}

TEST(frmGenerate, CancelLeavesTheTerrainAlone) {
    GeneratorEditor e;
    frmGenerate form(e.Target(), nullptr);
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(e.terrain.PointsX, 0);
    EXPECT_EQ(e.observer.changes, 0);
}

// The Seed box: "New Seed" takes a new one, Generate the one in the box,
// the whole range the command line's --seed takes, with the same result.
TEST(frmGenerate, GenerateUsesTheSeedInItsBox) {
    GeneratorEditor e;
    frmGenerate form(e.Target(), nullptr);
    EXPECT_EQ(form.findChild<QLabel*>("lblSeed")->text(), "&Seed:");
    EXPECT_EQ(form.btnNewSeed->text(), "&New Seed");
    form.seedSource = [] { return 42u; };
    QTest::mouseClick(form.btnNewSeed, Qt::LeftButton);
    EXPECT_EQ(form.Seed(), 42u);
    form.txtSeed->setValue(4000000000.0);
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    GeneratorState expected;
    SeededRandom random;
    GenerateRequest request;
    request.seed = 4000000000u;
    RunGenerate(expected, random, request, TrackTrace{}, false);
    EXPECT_EQ(form.state.GeneratorMap, expected.GeneratorMap);
    // The same seed again: the same landscape.
    QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
    EXPECT_EQ(form.state.GeneratorMap, expected.GeneratorMap);
}

// Opened again, the dialog shows the last OK's choices and seed; without a
// remembered seed it starts with a new one.
TEST(frmGenerate, RemembersTheLastChoicesAndSeed) {
    GeneratorEditor e;
    GeneratorMemory last;
    {
        frmGenerate form(e.Target(), nullptr, &last);
        form.seedSource = [] { return 7u; };
        EXPECT_NE(form.txtSeed->text(), "");
        form.hsMaxHeight->setValue(80);
        form.chkSoften->setChecked(false);
        form.chkErode->setChecked(true);
        form.hsWater->setValue(50);
        QTest::mouseClick(form.chkWater, Qt::LeftButton);
        QTest::mouseClick(form.btnNewSeed, Qt::LeftButton);
        QTest::mouseClick(form.btnGenerate, Qt::LeftButton);
        QTest::mouseClick(form.btnOkay, Qt::LeftButton);
    }
    EXPECT_EQ(last.MaxHeight, 80);
    EXPECT_FALSE(last.Soften);
    EXPECT_TRUE(last.Erode);
    EXPECT_FALSE(last.Water);
    EXPECT_EQ(last.WaterShift, 50);
    EXPECT_EQ(last.Seed, 7);

    frmGenerate again(e.Target(), nullptr, &last);
    EXPECT_EQ(again.hsMaxHeight->value(), 80);
    EXPECT_EQ(again.lblMaxHeight->text(), "80");
    EXPECT_FALSE(again.chkSoften->isChecked());
    EXPECT_TRUE(again.chkErode->isChecked());
    EXPECT_FALSE(again.chkWater->isChecked());
    EXPECT_FALSE(again.hsWater->isEnabled());
    EXPECT_EQ(again.hsWater->value(), 50);
    EXPECT_EQ(again.Seed(), 7u);
    // Cancel keeps nothing.
    again.hsMaxHeight->setValue(20);
    QTest::mouseClick(again.btnCancel, Qt::LeftButton);
    EXPECT_EQ(last.MaxHeight, 80);
}

TEST(frmPlaceTrees, PerKindSlidersPlaceKindsInTurn) {
    GeneratorEditor e;
    e.track.Trees.resize(7);
    frmPlaceTrees form(e.Target(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Place Trees...");
    EXPECT_EQ(form.lblTrees[0]->text(), "300");
    EXPECT_EQ(form.lblGround->text(), "1");
    EXPECT_FALSE(form.hsTrees[1]->isEnabled());
    QTest::mouseClick(form.optTrees[1], Qt::LeftButton);
    EXPECT_TRUE(form.hsTrees[1]->isEnabled());
    EXPECT_FALSE(form.hsTrees[0]->isEnabled());
    form.hsTrees[1]->setValue(10);
    form.hsTrees[2]->setValue(0);
    form.hsTrees[3]->setValue(5);
    EXPECT_EQ(form.lblTrees[3]->text(), "5");
    form.seedSource = [] { return 9u; };
    QTest::mouseClick(form.btnOkay, Qt::LeftButton);
    ASSERT_EQ(e.track.Trees.size(), 15u);
    EXPECT_EQ(e.track.Trees[9].Kind, 1);
    EXPECT_EQ(e.track.Trees[10].Kind, 3);
    EXPECT_EQ(e.observer.changes, 1);
}

TEST(frmPlaceTrees, CancelKeepsTheTreeList) {
    GeneratorEditor e;
    e.track.Trees.resize(2);
    frmPlaceTrees form(e.Target(), nullptr);
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(e.track.Trees.size(), 2u);
    EXPECT_EQ(e.observer.changes, 0);
}

}  // namespace
}  // namespace zq
