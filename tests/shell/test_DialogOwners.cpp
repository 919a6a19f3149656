// The Qt platform's colour chooser and who owns what a dialog opens: the
// chooser starts with the system colours as its custom colours and keeps the
// user's; a box or chooser asked for from inside a dialog belongs to that
// dialog, everything else to the main window.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "Fixture.h"
#include "MainWindowFixture.h"
#include "ui/frm3DSExport.h"
#include "generators/GeneratorFixture.h"
#include "ui/frmCustomTexture.h"
#include "ui/frmTeraSettings.h"
#include "ui/QtPlatform.h"
#include "shell/frmOptions.h"
#include "workflow/Editor.h"

namespace zq {
namespace {

// Runs `open`; the first modal window that shows meanwhile is remembered by
// the widget that owns it, then closed as cancelled.
QWidget* OwnerOfModal(const std::function<void()>& open, QString* kind = nullptr) {
    QWidget* owner = nullptr;
    bool seen = false;
    test::WithModal(open, [&](QWidget* modal) {
        seen = true;
        owner = modal->parentWidget();
        if (kind) *kind = modal->metaObject()->className();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(box->standardButtons().testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok)
                ->click();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    EXPECT_TRUE(seen) << "no modal window opened";
    return owner;
}

TEST(QtPlatformColours, CustomColoursStartAsTheSystemColoursAndKeepTheUsers) {
    QtPlatform platform;
    int32_t colour = 0x123456;
    const QPalette palette = QApplication::palette();
    QColor window, text, highlight;
    // Whatever Qt kept from an earlier run gives way on the first opening.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qt::white);
    OwnerOfModal([&] { platform.ChooseColour(colour); });
    window = QColorDialog::customColor(5);
    text = QColorDialog::customColor(8);
    highlight = QColorDialog::customColor(13);
    // Not Qt's sixteen whites: the window, its text and the highlight.
    EXPECT_EQ(window, palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(text, palette.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(highlight, palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_NE(window, text);

    // What the user puts there stays for the rest of the run.
    QColorDialog::setCustomColor(5, QColor(200, 10, 30));
    OwnerOfModal([&] { platform.ChooseColour(colour); });
    EXPECT_EQ(QColorDialog::customColor(5), QColor(200, 10, 30));
    EXPECT_EQ(QColorDialog::customColor(8), text);
    QColorDialog::setCustomColor(5, window);
}

struct OwnerTest : ::testing::Test {
    QWidget mainWindow;
    QtPlatform platform;

    OwnerTest() {
        mainWindow.setObjectName("mainWindow");
        platform.SetOwner(&mainWindow);
    }
    // After a dialog's own question, the main window owns boxes again.
    void ExpectMainWindowOwnsBoxes() {
        EXPECT_EQ(
            OwnerOfModal([&] { platform.ShowMessage("text", "title", MessageIcon::Information, MessageButtons::Ok); }),
            &mainWindow);
    }
};

TEST_F(OwnerTest, ScopesNestAndEnd) {
    QDialog outer, inner;
    {
        const OwnedDialogs a(platform, static_cast<QWidget*>(&outer));
        {
            const OwnedDialogs b(platform, static_cast<QWidget*>(&inner));
            EXPECT_EQ(platform.DialogOwner(), &inner);
        }
        EXPECT_EQ(OwnerOfModal([&] { platform.ShowMessage("t", "t", MessageIcon::None, MessageButtons::Ok); }), &outer);
    }
    EXPECT_EQ(platform.DialogOwner(), nullptr);
    ExpectMainWindowOwnsBoxes();
}

TEST_F(OwnerTest, The3DSExportsColourChooserBelongsToTheExportDialog) {
    Terrain terrain;
    terrain.PointsX = terrain.PointsZ = 4;
    terrain.SpacingX = terrain.SpacingZ = 256;
    terrain.Heights.Allocate(4, 4);
    DocumentState doc;
    doc.TerrainPresent = true;
    TrackTrace trace;
    frm3DSExport form(Export3DSTarget{terrain, doc, trace, platform}, &mainWindow);
    form.show();
    QString kind;
    EXPECT_EQ(OwnerOfModal([&] { QTest::mouseClick(form.lblTerraColor[1], Qt::LeftButton); }, &kind), &form);
    EXPECT_EQ(kind, "QColorDialog");
    ExpectMainWindowOwnsBoxes();
}

TEST_F(OwnerTest, TheCustomTexturesChooserAndFileDialogsBelongToIt) {
    test::GeneratorPieces e;
    e.terrain.PointsX = e.terrain.PointsZ = 8;
    e.terrain.SpacingX = e.terrain.SpacingZ = 128;
    e.terrain.Heights.Allocate(8, 8);
    e.doc.TerrainPresent = true;
    e.doc.AppFolder = fixture::TempDir("owner-custom") + "/";
    BuildTerrainMesh(e.terrain, e.mesh);
    frmCustomTexture form(e.Target(), platform, &mainWindow);
    form.show();
    QString kind;
    EXPECT_EQ(OwnerOfModal([&] { QTest::mouseClick(form.lblColor[2], Qt::LeftButton); }, &kind), &form);
    EXPECT_EQ(kind, "QColorDialog");
    EXPECT_EQ(OwnerOfModal([&] { form.btnPreset[0]->click(); }, &kind), &form);
    EXPECT_EQ(kind, "QFileDialog");
    EXPECT_EQ(OwnerOfModal([&] { form.btnSave->click(); }, &kind), &form);
    EXPECT_EQ(kind, "QFileDialog");
    ExpectMainWindowOwnsBoxes();
}

TEST_F(OwnerTest, TheTerrainSettingsOpenDialogAndItsBoxesBelongToIt) {
    Terrain terrain;
    DocumentState doc;
    doc.AppFolder = fixture::TempDir("owner-settings") + "/";
    UndoHistory history;
    StartHistory(history, false);
    TerrainMesh mesh;
    TerrainSettingsShared shared;
    cDIBSection image;
    frmTeraSettings form({terrain, doc, history, mesh, shared, platform, image, [](bool) {}}, &mainWindow);
    form.show();
    QString kind;
    EXPECT_EQ(OwnerOfModal([&] { form.btnGround[0]->click(); }, &kind), &form);
    EXPECT_EQ(kind, "QFileDialog");
    form.txtGround->setText("C:\\Elsewhere\\Rock.jpg");
    EXPECT_EQ(OwnerOfModal([&] { form.btnMain[0]->click(); }, &kind), &form);
    EXPECT_EQ(kind, "QMessageBox");
    ExpectMainWindowOwnsBoxes();
}

TEST_F(OwnerTest, TheOptionsColourChooserBelongsToTheOptionsDialog) {
    Editor editor{platform};
    frmOptions form(editor, fixture::TempDir("owner-options") + "/ZyntraQuarrex.ini", {}, &mainWindow);
    form.show();
    QTest::mouseClick(form.lblMenu[1], Qt::LeftButton);
    QString kind;
    EXPECT_EQ(OwnerOfModal([&] { QTest::mouseClick(form.lblColors[0], Qt::LeftButton); }, &kind), &form);
    EXPECT_EQ(kind, "QColorDialog");
    ExpectMainWindowOwnsBoxes();
}

}  // namespace
}  // namespace zq
