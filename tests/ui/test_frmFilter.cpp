// frmFilter offscreen: presets, the Auto factor, the key filter, OK and Cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "CountingObserver.h"
#include "editing/EditFixture.h"
#include "ui/frmFilter.h"

namespace zq {
namespace {

struct FilterFormTest : ::testing::Test {
    Terrain terrain = test::MakeTerrain(7, 7, 40.0f);
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    Vector3D cursor{};
    fixture::CountingObserver observer;

    FilterFormTest() {
        doc.TerrainPresent = true;
        BuildTerrainMesh(terrain, mesh);
        StartHistory(history, false);
    }
    TerrainEditTarget Target(int32_t sculptSize = 1) {
        return TerrainEditTarget{{terrain, mesh, doc, history, &observer}, cursor, sculptSize};
    }
    static QStringList Matrix(const frmFilter& f) {
        QStringList out;
        for (QLineEdit* box : f.txtMatrix) out << box->text();
        return out;
    }
};

TEST_F(FilterFormTest, OpensOnTheFirstPresetWithAutoChecked) {
    frmFilter f(Target(), nullptr);
    EXPECT_EQ(f.windowTitle(), "Terrain Filter...");
    EXPECT_EQ(f.lstPresets->count(), 6);
    EXPECT_EQ(f.lstPresets->currentRow(), 0);
    EXPECT_EQ(f.lstPresets->item(5)->text(), "Enhance Roughness!");
    EXPECT_EQ(Matrix(f), QStringList({"0", "1", "0", "1", "5", "1", "0", "1", "0"}));
    EXPECT_EQ(f.txtFactor->text(), "9");
    EXPECT_TRUE(f.chkAutoFactor->isChecked());
    EXPECT_FALSE(f.txtFactor->isEnabled());
    EXPECT_FALSE(f.lblMatrixFactor->isEnabled());
    EXPECT_FALSE(f.chkEffectArea->isChecked());
    EXPECT_TRUE(f.txtMatrix[4]->font().bold());
    EXPECT_EQ(f.txtMatrix[0]->maxLength(), 2);
    EXPECT_EQ(f.txtFactor->maxLength(), 3);
    EXPECT_EQ(f.findChild<QLineEdit*>("txtMatrix8"), f.txtMatrix[8]);
    EXPECT_EQ(f.btnMain[1]->text(), "Cancel");
}

TEST_F(FilterFormTest, PresetFactorWinsOverTheAutoSum) {
    frmFilter f(Target(), nullptr);
    const std::pair<int, const char*> cases[] = {{3, "2"}, {4, "3"}, {1, "5"}, {5, "6"}, {2, "14"}};
    for (const auto& [row, factor] : cases) {
        f.lstPresets->setCurrentRow(row);
        EXPECT_EQ(f.txtFactor->text(), factor) << row;
    }
    f.lstPresets->setCurrentRow(3);
    EXPECT_EQ(Matrix(f), QStringList({"0", "0", "0", "0", "3", "0", "0", "0", "0"}));
}

TEST_F(FilterFormTest, AutoFactorFollowsTypingAndTheKeyFilter) {
    frmFilter f(Target(), nullptr);
    f.lstPresets->setCurrentRow(1);  // Smooth Features, factor 5
    QLineEdit* box0 = f.txtMatrix[0];
    box0->selectAll();
    QTest::keyClicks(box0, "2");
    EXPECT_EQ(box0->text(), "2");
    EXPECT_EQ(f.txtFactor->text(), "7");

    QTest::keyClicks(box0, "a");  // letters are discarded
    EXPECT_EQ(box0->text(), "2");
    box0->selectAll();
    QTest::keyClicks(box0, "-");  // a lone minus counts as 0
    EXPECT_EQ(box0->text(), "-");
    EXPECT_EQ(f.txtFactor->text(), "5");
    QTest::keyClicks(box0, "3x");
    EXPECT_EQ(box0->text(), "-3");
    EXPECT_EQ(f.txtFactor->text(), "2");

    // Unticking Auto frees the factor; ticking it again waits for a change.
    f.chkAutoFactor->click();
    EXPECT_TRUE(f.txtFactor->isEnabled());
    EXPECT_TRUE(f.lblMatrixFactor->isEnabled());
    f.txtFactor->setText("11");
    f.txtMatrix[1]->setText("4");
    EXPECT_EQ(f.txtFactor->text(), "11");
    f.chkAutoFactor->click();
    EXPECT_FALSE(f.txtFactor->isEnabled());
    EXPECT_EQ(f.txtFactor->text(), "11");
    f.txtMatrix[1]->setText("1");
    EXPECT_EQ(f.txtFactor->text(), "2");
}

// Pasted text obeys the rule of typed keys: only digits and the minus sign
// get in, and the box still holds at most two of them.
TEST_F(FilterFormTest, PastedTextKeepsOnlyWhatTypingWouldTake) {
    frmFilter f(Target(), nullptr);
    f.show();
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    struct Case {
        const char* clipboard;
        const char* box;
    } cases[] = {
        {"7", "7"}, {"1a2", "12"}, {"x-5", "-5"}, {" 4\t", "4"}, {"abc", ""}, {"123", "12"}, {"\b9", "9"},
    };
    QLineEdit* box = f.txtMatrix[2];
    for (const Case& c : cases) {
        clipboard->setText(QString::fromLatin1(c.clipboard));
        box->clear();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), c.box) << "Ctrl+V of " << c.clipboard;
        box->clear();
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(box->text(), c.box) << "Shift+Insert of " << c.clipboard;
    }

    // The box's own menu pastes through the same rule.
    clipboard->setText("q8z");
    box->clear();
    QAction* pasted = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || pasted) return;
        for (QAction* a : menu->actions())
            if (a->objectName() == "edit-paste") pasted = a;
        if (pasted) pasted->trigger();
        menu->close();
    });
    poll.start(5);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box, &menuEvent);
    for (int i = 0; i < 100 && !pasted; ++i) QTest::qWait(5);
    poll.stop();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(box->text(), "8");

    // Text that arrives any other way (dragged in) is filtered as well.
    box->clear();
    box->insert("5y");
    EXPECT_EQ(box->text(), "5");
    // The Auto factor follows what the box holds.
    EXPECT_EQ(f.txtFactor->text(), QString::number(9 + 5));
}

TEST_F(FilterFormTest, OkAppliesAndTakesOneUndoLevel) {
    frmFilter f(Target(), nullptr);
    f.lstPresets->setCurrentRow(3);  // Raise Features: x 1.5
    f.btnMain[0]->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(terrain.Heights(3, 3), 60.0f);
    EXPECT_FLOAT_EQ(terrain.Heights(0, 6), 60.0f);
    EXPECT_EQ(history.undo.size(), 1u);
    EXPECT_TRUE(doc.TerrainModified);
    EXPECT_EQ(observer.changes, 1);
    EXPECT_FLOAT_EQ(mesh.Vertex(3, 3).y, 60.0f);
}

TEST_F(FilterFormTest, EffectAreaOnlyWithRadiusZeroChangesOnePoint) {
    cursor = {2.0f - 512.0f, 0.0f, 4.0f - 512.0f};  // control point (2, 4) at spacing 1
    frmFilter f(Target(0), nullptr);
    f.lstPresets->setCurrentRow(3);
    f.chkEffectArea->setChecked(true);
    f.btnMain[0]->click();
    int changed = 0;
    for (int z = 0; z < 7; ++z)
        for (int x = 0; x < 7; ++x) changed += terrain.Heights(z, x) != 40.0f;
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(terrain.Heights(4, 2), 60.0f);
}

TEST_F(FilterFormTest, CancelAndDoubleClick) {
    {
        frmFilter f(Target(), nullptr);
        f.btnMain[1]->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(history.undo.size(), 0u);
        EXPECT_FLOAT_EQ(terrain.Heights(3, 3), 40.0f);
    }
    frmFilter f(Target(), nullptr);
    f.lstPresets->setCurrentRow(4);  // Lower Features: x 2/3
    f.lstPresets_DblClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_NEAR(terrain.Heights(3, 3), 40.0f * 2 / 3, 1e-4);
    EXPECT_EQ(history.undo.size(), 1u);
}

}  // namespace
}  // namespace zq
