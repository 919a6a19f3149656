// frmFitTerrain offscreen: carve and embank through the document door, the
// remembered clearance, the effect-area limit and numbers it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CountingObserver.h"
#include "editing/EditFixture.h"
#include "FakePlatform.h"
#include "editing/TraceFixture.h"
#include "editing/Clearance.h"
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

// The dialog opens with the last OK's mode, widths and area and keeps a new
// OK's; its status text counts the control points it moved.
TEST(FitTerrainForm, RemembersTheLastChoicesAndCountsWhatItChanged) {
    FitScene s;
    FitSettings last;
    last.Mode = FitMode::Embank;
    last.HalfWidth = 2.5f;
    last.BankWidth = 3.0f;
    bool effectArea = true;
    {
        frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr, &last, &effectArea);
        EXPECT_TRUE(f.optMode[1]->isChecked());
        EXPECT_TRUE(f.optArea[1]->isChecked());
        EXPECT_EQ(f.txtHalfWidth->text(), "2.5");
        EXPECT_EQ(f.txtBankWidth->text(), "3");
        f.optMode[0]->setChecked(true);
        f.optArea[0]->setChecked(true);
        f.txtHalfWidth->setText("1");
        f.txtBankWidth->setText("0");
        f.btnOkay->click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
        // The ground at 9 m under a track at 5 m: every point within 1 m of
        // the line (three rows of 21) is carved down to 3 m.
        EXPECT_EQ(f.Summary().toStdString(), "Carved the track: 63 points lowered");
    }
    EXPECT_EQ(last.Mode, FitMode::Carve);
    EXPECT_FLOAT_EQ(last.HalfWidth, 1.0f);
    EXPECT_FLOAT_EQ(last.BankWidth, 0.0f);
    EXPECT_FALSE(effectArea);
}

TEST(FitTerrainForm, FitsToTheBankedEnvelopeAndRemembersIt) {
    for (const bool envelope : {false, true}) {
        FitScene s;
        test::FrameAlong(s.trace, 0.7854f);  // banked by 45 degrees
        float width = 1.6f, height = 2.2f;
        frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
        f.RememberEnvelope(width, height);
        EXPECT_EQ(f.txtEnvelopeWidth->text(), "1.6");
        EXPECT_EQ(f.txtEnvelopeHeight->text(), "2.2");
        EXPECT_FALSE(f.chkPortals->isChecked());
        f.chkEnvelope->setChecked(envelope);
        f.txtEnvelopeWidth->setText("2");
        f.btnOkay->click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(width, 2.0f) << "remembered for the overlay and the settings";
        const float least = MeasureEnvelopeClearance(s.terrain, s.trace, Envelope{2.0f, 2.2f}, 2.0f).MinClearance;
        // The low edge hangs 0.71 m under the rails: only the envelope's fit clears it.
        if (envelope) {
            EXPECT_GE(least, 1.999f);
        } else {
            EXPECT_LT(least, 1.5f);
        }
        EXPECT_EQ(s.history.undo.size(), 1u);
    }
}

TEST(FitTerrainForm, PortalsKeepTheHillOverTheTunnel) {
    for (const bool portals : {false, true}) {
        FitScene s;
        // A ridge 14 m high across the track at 2 m: a tunnel under its top.
        s.terrain = test::CentredTerrain(41, 1.0f, 0.0f);
        for (int32_t z = 0; z < 41; ++z)
            for (int32_t x = 0; x < 41; ++x)
                s.terrain.Heights(z, x) = std::max(0.0f, 14.0f - 1.4f * static_cast<float>(std::abs(x - 20)));
        BuildTerrainMesh(s.terrain, s.mesh);
        std::vector<Vector3D> line;
        for (float x = -20.0f; x <= 20.0f; x += 0.5f) line.push_back({x, 2.0f, 0.0f});
        s.trace = test::TraceOf({line});
        test::FrameAlong(s.trace, 0.0f);
        frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
        EXPECT_EQ(f.txtCover->text(), "3");
        EXPECT_EQ(f.txtPortalSlope->text(), "60");
        f.chkPortals->setChecked(portals);
        f.btnOkay->click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(s.terrain.Heights(20, 20), portals ? 14.0f : 0.0f) << "the ridge's top over the track";
        double ground = 0.0;
        ASSERT_TRUE(GroundHeightAt(s.terrain, 7.0, 0.0, ground));
        EXPECT_LE(ground, 0.0 + 1e-4) << "the approach is cut 2 m under the track";
        EXPECT_EQ(s.history.undo.size(), 1u) << "one step, portals and all";
    }
}

TEST(FitTerrainForm, RefusesAnEnvelopeOrPortalsItCannotUse) {
    const std::vector<std::function<void(frmFitTerrain&)>> mistakes = {
        [](frmFitTerrain& f) {
            f.chkEnvelope->setChecked(true);
            f.txtEnvelopeWidth->setText("0");
        },
        [](frmFitTerrain& f) {
            f.chkEnvelope->setChecked(true);
            f.txtEnvelopeHeight->setText("tall");
        },
        [](frmFitTerrain& f) {
            f.chkPortals->setChecked(true);
            f.txtPortalSlope->setText("95");
        },
        [](frmFitTerrain& f) {
            f.chkPortals->setChecked(true);
            f.txtCover->setText("-1");
        },
    };
    for (const auto& mistake : mistakes) {
        FitScene s;
        const Terrain before = s.terrain;
        frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
        mistake(f);
        f.btnOkay->click();
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(s.platform.messages.size(), 1u);
        EXPECT_EQ(s.terrain.Heights, before.Heights);
        EXPECT_TRUE(s.history.undo.empty());
    }
    // Unchecked, the envelope's fields are not read.
    FitScene s;
    frmFitTerrain f(s.Target(), s.trace, s.threshold, s.platform, nullptr);
    f.txtEnvelopeWidth->setText("x");
    f.btnOkay->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace zq
