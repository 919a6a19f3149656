// frmFitTerrain offscreen: carve and embank through the document door, the
// remembered clearance, the effect-area limit and numbers it refuses.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CountingObserver.h"
#include "editing/EditFixture.h"
#include "FakePlatform.h"
#include "editing/TraceFixture.h"
#include "ui/frmFitTerrain.h"

namespace zq {
namespace {

// A 21 x 21 grid 1 m apart (points at -10..10) and a straight track along
// z = 0 at y = 5.
struct FitScene {
    Terrain terrain = test::CentredTerrain(21, 1.0f, 9.0f);
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    fixture::CountingObserver observer;
    fixture::FakePlatform platform;
    TrackTrace trace;
    Vector3D cursor;
    float threshold = 2.0f;

    FitScene() {
        BuildTerrainMesh(terrain, mesh);
        doc.TerrainPresent = doc.TrackLoaded = true;
        StartHistory(history, false);
        std::vector<Vector3D> line;
        for (float x = -10.0f; x <= 10.0f; x += 0.5f) line.push_back({x, 5.0f, 0.0f});
        trace = test::TraceOf({line});
    }
    TerrainEditTarget Target(int32_t size = 1) {
        return TerrainEditTarget{{terrain, mesh, doc, history, &observer}, cursor, size};
    }
};

TEST(FitTerrainForm, CarvesWithTheNumbersGivenAsOneUndoLevel) {
    FitScene s;
    s.threshold = 1.5f;
    frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
    EXPECT_EQ(f.windowTitle(), "Fit Terrain to Track");
    EXPECT_TRUE(f.optMode[0]->isChecked());
    EXPECT_TRUE(f.optArea[0]->isChecked());
    EXPECT_EQ(f.txtClearance->text(), "1.5") << "opens with the remembered threshold";
    EXPECT_EQ(f.txtHalfWidth->text(), "4");
    EXPECT_EQ(f.txtBankWidth->text(), "6");
    f.txtClearance->setText("3");
    f.txtHalfWidth->setText("1");
    f.txtBankWidth->setText("0");
    f.btnOkay->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(s.threshold, 3.0f) << "remembered for the overlay";
    EXPECT_EQ(s.terrain.Heights(10, 10), 2.0f);
    EXPECT_EQ(s.terrain.Heights(11, 0), 2.0f);
    EXPECT_EQ(s.terrain.Heights(12, 10), 9.0f) << "beyond the half-width";
    EXPECT_EQ(s.history.undo.size(), 1u);
    EXPECT_TRUE(s.doc.TerrainModified);
    EXPECT_EQ(s.observer.changes, 1);
    EXPECT_TRUE(s.platform.messages.empty());
}

TEST(FitTerrainForm, EmbanksOnlyTheEffectAreaWhenAsked) {
    FitScene s;
    s.terrain = test::CentredTerrain(21, 1.0f, 0.0f);
    BuildTerrainMesh(s.terrain, s.mesh);
    // The effect area's centre by the editor's cursor lookup: column 0, row 10.
    s.cursor = {-512.0f, 0.0f, -502.0f};
    frmFitTerrain f(s.Target(1), s.trace, s.threshold, s.platform, nullptr);
    f.optMode[1]->setChecked(true);
    f.optArea[1]->setChecked(true);
    f.btnOkay->click();
    for (int32_t z = 0; z < 21; ++z)
        for (int32_t x = 0; x < 21; ++x) {
            const bool inArea = x <= 1 && z >= 9 && z <= 11;
            if (inArea) {
                EXPECT_GT(s.terrain.Heights(z, x), 0.0f) << x << "," << z;
            } else {
                EXPECT_EQ(s.terrain.Heights(z, x), 0.0f) << x << "," << z;
            }
        }
    EXPECT_EQ(s.terrain.Heights(10, 0), 3.0f);
}

TEST(FitTerrainForm, RefusesTextThatIsNoNumberAndCancelChangesNothing) {
    for (const char* field : {"clearance", "half", "bank"})
        for (const char* text : {"", "abc", "-1", "nan", "101", "250"}) {
            FitScene s;
            const HeightGrid before = s.terrain.Heights;
            s.platform.messageAnswers = {MessageResult::Ok};
            frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
            QLineEdit* box = field[0] == 'c' ? f.txtClearance : field[0] == 'h' ? f.txtHalfWidth : f.txtBankWidth;
            // A negative clearance (the ground above the track) is allowed, up to 200 m either way.
            if (field[0] == 'c' && (std::string(text) == "-1" || std::string(text) == "101")) continue;
            box->setText(text);
            f.btnOkay->click();
            EXPECT_EQ(s.platform.messages.size(), 1u) << field << " " << text;
            EXPECT_EQ(s.terrain.Heights, before);
            EXPECT_EQ(s.history.undo.size(), 0u);
            EXPECT_FALSE(s.doc.TerrainModified);
            EXPECT_EQ(s.threshold, 2.0f);
        }
    FitScene s;
    const HeightGrid before = s.terrain.Heights;
    frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
    f.btnCancel->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(s.terrain.Heights, before);
    EXPECT_FALSE(s.doc.TerrainModified);
}

}  // namespace
}  // namespace zq
