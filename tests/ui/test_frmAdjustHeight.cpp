// frmAdjustHeight offscreen: its three modes, the number rule and Cancel.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CountingObserver.h"
#include "editing/EditFixture.h"
#include "ui/frmAdjustHeight.h"

namespace zq {
namespace {

struct AdjustCase {
    int mode;
    const char* text;
    float before;
    float after;
};

TEST(AdjustHeightForm, ModesLimitsAndText) {
    const AdjustCase cases[] = {
        {0, "200", 20.0f, 150.0f}, {0, "2.5", 20.0f, 22.5f},  {1, "5", 20.0f, 15.0f},
        {1, "100", 20.0f, -10.0f}, {2, "-50", 20.0f, -10.0f}, {2, "7.25m", 20.0f, 7.25f},
        {2, "abc", 20.0f, 0.0f},   {0, "", 20.0f, 20.0f},     {0, "x9", 160.0f, 150.0f},
    };
    for (const AdjustCase& c : cases) {
        // 5 x 3: every column of every row is adjusted on a grid that is not square.
        Terrain terrain = test::MakeTerrain(5, 3, c.before);
        TerrainMesh mesh;
        BuildTerrainMesh(terrain, mesh);
        DocumentState doc;
        doc.TerrainPresent = true;
        UndoHistory history;
        StartHistory(history, false);
        const Vector3D cursor{};
        fixture::CountingObserver observer;
        frmAdjustHeight f(TerrainEditTarget{{terrain, mesh, doc, history, &observer}, cursor, 1}, nullptr);
        EXPECT_EQ(f.windowTitle(), "Adjust Height");
        EXPECT_TRUE(f.optMode[0]->isChecked());
        EXPECT_TRUE(f.txtHeight->text().isEmpty());
        f.optMode[c.mode]->setChecked(true);
        f.txtHeight->setText(c.text);
        f.btnOkay->click();
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 5; ++x) EXPECT_FLOAT_EQ(terrain.Heights(z, x), c.after) << c.mode << " " << c.text;
        EXPECT_EQ(history.undo.size(), 1u);
        EXPECT_EQ(observer.changes, 1);
        EXPECT_TRUE(doc.TerrainModified);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
}

TEST(AdjustHeightForm, CancelChangesNothing) {
    Terrain terrain = test::MakeTerrain(4, 4, 3.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(terrain, mesh);
    DocumentState doc;
    doc.TerrainPresent = true;
    UndoHistory history;
    StartHistory(history, false);
    const Vector3D cursor{};
    frmAdjustHeight f(TerrainEditTarget{{terrain, mesh, doc, history, nullptr}, cursor, 1}, nullptr);
    EXPECT_EQ(f.optMode[0]->text(), "Raise by this amount");
    EXPECT_EQ(f.optMode[2]->text(), "Set to exactly this amount");
    f.optMode[2]->setChecked(true);
    f.txtHeight->setText("99");
    f.btnCancel->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(terrain.Heights(2, 2), 3.0f);
    EXPECT_EQ(history.undo.size(), 0u);
    EXPECT_FALSE(doc.TerrainModified);
}

}  // namespace
}  // namespace zq
