// frmErode offscreen: the process decides what can be set, OK erodes as one
// undo level, Cancel and a cancelled run leave the terrain as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "CountingObserver.h"
#include "editing/EditFixture.h"
#include "ui/frmErode.h"

namespace zq {
namespace {

struct ErodeFormTest : ::testing::Test {
    Terrain terrain = test::MakeTerrain(60, 60);
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    Vector3D cursor = test::CursorAt(30, 30);
    fixture::CountingObserver observer;

    ErodeFormTest() {
        // A ridge with 45 degree flanks along the middle.
        for (int32_t z = 0; z < 60; ++z)
            for (int32_t x = 0; x < 60; ++x) terrain.Heights(z, x) = 40.0f - std::fabs(static_cast<float>(x) - 30.0f);
        doc.TerrainPresent = true;
        BuildTerrainMesh(terrain, mesh);
        StartHistory(history, false);
    }
    TerrainEditTarget Target(int32_t sculptSize = 2) {
        return TerrainEditTarget{{terrain, mesh, doc, history, &observer}, cursor, sculptSize};
    }
};

TEST_F(ErodeFormTest, OpensOnHydraulicWithItsDefaults) {
    frmErode f(Target(), nullptr);
    const ErosionRequest defaults;
    EXPECT_EQ(f.windowTitle(), "Erode...");
    EXPECT_TRUE(f.optProcess[1]->isChecked());
    EXPECT_EQ(f.lblStrength->text(), "&Droplets:");
    EXPECT_EQ(f.txtStrength->value(), defaults.Hydraulic.Droplets);
    EXPECT_FALSE(f.txtTalus->isEnabled());
    EXPECT_TRUE(f.txtSeed->isEnabled());
    EXPECT_TRUE(f.fmeMore->isHidden());
    EXPECT_FALSE(f.chkEffectArea->isChecked());
    QTest::mouseClick(f.btnMore, Qt::LeftButton);
    EXPECT_FALSE(f.fmeMore->isHidden());
    EXPECT_EQ(f.txtRadius->value(), defaults.Hydraulic.Radius);
    QTest::mouseClick(f.btnMore, Qt::LeftButton);
    EXPECT_TRUE(f.fmeMore->isHidden());
}

TEST_F(ErodeFormTest, EachProcessKeepsItsOwnStrength) {
    frmErode f(Target(), nullptr);
    f.txtStrength->setValue(1234);
    f.optProcess[0]->click();
    EXPECT_EQ(f.lblStrength->text(), "&Iterations:");
    EXPECT_EQ(f.txtStrength->value(), ErosionRequest{}.Thermal.Iterations);
    EXPECT_TRUE(f.txtTalus->isEnabled());
    EXPECT_FALSE(f.txtSeed->isEnabled());
    EXPECT_FALSE(f.btnNewSeed->isEnabled());
    f.txtStrength->setValue(77);
    f.txtTalus->setValue(20.0);
    ErosionRequest r = f.Request();
    EXPECT_EQ(r.Process, ErosionProcess::Thermal);
    EXPECT_EQ(r.Thermal.Iterations, 77);
    EXPECT_FLOAT_EQ(r.Thermal.TalusDegrees, 20.0f);
    f.optProcess[1]->click();
    EXPECT_EQ(f.txtStrength->value(), 1234);
    r = f.Request();
    EXPECT_EQ(r.Process, ErosionProcess::Hydraulic);
    EXPECT_EQ(r.Hydraulic.Droplets, 1234);
}

TEST_F(ErodeFormTest, NewSeedPicksAnotherSeed) {
    frmErode f(Target(), nullptr);
    const int first = f.txtSeed->value();
    bool changed = false;
    for (int i = 0; i < 5 && !changed; ++i) {
        QTest::mouseClick(f.btnNewSeed, Qt::LeftButton);
        changed = f.txtSeed->value() != first;
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.Request().Hydraulic.Seed, static_cast<uint32_t>(f.txtSeed->value()));
}

TEST_F(ErodeFormTest, OkErodesTheEffectAreaAsOneUndoLevel) {
    const Terrain before = terrain;
    frmErode f(Target(2), nullptr);
    f.optProcess[0]->click();
    f.chkEffectArea->setChecked(true);
    QTest::mouseClick(f.btnMain[0], Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_TRUE(doc.TerrainModified);
    EXPECT_TRUE(observer.all & ChangeHeights);
    // Only the 5 x 5 square around (30, 30) changed: the ridge's top there.
    EXPECT_GT(test::CountChanged(before, terrain), 0);
    for (int32_t z = 0; z < 60; ++z)
        for (int32_t x = 0; x < 60; ++x)
            if (std::abs(x - 30) > 2 || std::abs(z - 30) > 2) {
                ASSERT_EQ(terrain.Heights(z, x), before.Heights(z, x));
            }
    EXPECT_EQ(mesh.Vertex(30, 30).y, terrain.Heights(30, 30));
}

TEST_F(ErodeFormTest, CancelChangesNothing) {
    const Terrain before = terrain;
    frmErode f(Target(), nullptr);
    QTest::mouseClick(f.btnMain[1], Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(terrain.Heights == before.Heights);
    EXPECT_EQ(history.undo.size(), 0u);
    EXPECT_EQ(observer.changes, 0);
}

TEST_F(ErodeFormTest, ALongRunShowsItsProgressAndCancelLeavesTheTerrainAsItWas) {
    const Terrain before = terrain;
    frmErode f(Target(), nullptr);
    f.show();
    f.txtStrength->setValue(kMaxErosionDroplets);  // many seconds of work
    bool sawProgress = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* p = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            sawProgress = p->isVisible();
            p->cancel();
        }
    });
    poll.start();
    QTest::mouseClick(f.btnMain[0], Qt::LeftButton);
    poll.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(terrain.Heights == before.Heights);
    EXPECT_FALSE(doc.TerrainModified);
    EXPECT_EQ(history.undo.size(), 0u);
    EXPECT_EQ(observer.changes, 0);
    EXPECT_TRUE(f.isVisible());  // the dialog stays for another try
}

// The dialog opens with the last finished run's choices and keeps a new
// run's; Cancel keeps nothing. The status text says what the run did.
TEST_F(ErodeFormTest, RemembersTheLastRunAndSaysWhatItDid) {
    ErosionRequest last;
    last.Process = ErosionProcess::Thermal;
    last.Thermal.Iterations = 7;
    last.Thermal.TalusDegrees = 20.0f;
    last.Hydraulic.Droplets = 1234;
    last.Hydraulic.Seed = 99;
    last.Hydraulic.Radius = 5;
    last.EffectAreaOnly = true;
    {
        frmErode f(Target(), nullptr, &last);
        EXPECT_TRUE(f.optProcess[0]->isChecked());
        EXPECT_EQ(f.txtStrength->value(), 7);
        EXPECT_DOUBLE_EQ(f.txtTalus->value(), 20.0);
        EXPECT_EQ(f.txtSeed->value(), 99);
        EXPECT_EQ(f.txtRadius->value(), 5);
        EXPECT_TRUE(f.chkEffectArea->isChecked());
        f.optProcess[1]->setChecked(true);
        EXPECT_EQ(f.txtStrength->value(), 1234);  // the other process's own strength
        f.txtStrength->setValue(4321);
        QTest::mouseClick(f.btnMain[1], Qt::LeftButton);  // Cancel
    }
    EXPECT_EQ(last.Hydraulic.Droplets, 1234);
    EXPECT_EQ(last.Process, ErosionProcess::Thermal);

    frmErode f(Target(), nullptr, &last);
    f.chkEffectArea->setChecked(false);
    f.txtStrength->setValue(30);
    QTest::mouseClick(f.btnMain[0], Qt::LeftButton);
    ASSERT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(last.Thermal.Iterations, 30);
    EXPECT_FALSE(last.EffectAreaOnly);
    EXPECT_EQ(last.Hydraulic.Droplets, 1234);
    // The ridge's flanks are steeper than 20 degrees: material slid.
    EXPECT_TRUE(f.Summary().startsWith("Eroded the terrain (30 iterations): ")) << f.Summary().toStdString();
    EXPECT_TRUE(f.Summary().contains("points changed, worn up to ")) << f.Summary().toStdString();
}

}  // namespace
}  // namespace zq
