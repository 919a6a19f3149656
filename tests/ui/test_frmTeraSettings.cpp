#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Fixture.h"
#include "TerrainBuilder.h"
#include "ui/frmTeraCustom.h"
#include "ui/frmTeraSettings.h"
#include "ui/frmViewTexture.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace zq {
namespace {

struct SettingsEditor {
    Terrain terrain;
    DocumentState doc;
    UndoHistory history;
    TerrainMesh mesh;
    TerrainSettingsShared shared;
    fixture::FakePlatform platform;
    cDIBSection image;
    int applied = 0;
    bool lastCleared = false;

    SettingsEditor() { StartHistory(history, false); }
    DocumentDoor Door() { return DocumentDoor{terrain, mesh, doc, history}; }

    TeraSettingsTarget Target() {
        return {terrain, doc, history, mesh, shared, platform, image, [this](bool cleared) {
                    ++applied;
                    lastCleared = cleared;
                }};
    }

    // A present terrain of x by z points whose heights are not flat.
    void Load(int32_t x, int32_t z) {
        terrain = test::SpanningTerrain(x, z);
        test::SetHeights(terrain, [](int32_t c, int32_t r) { return static_cast<float>(c % 7 + r % 5) + 2.0f; });
        terrain.GroundTexture = "teratextures\\RockTerrain.jpg";
        terrain.GroundRepeats = 15.0f;
        terrain.DetailTexture = "teratextures\\RockDetail.jpg";
        terrain.DetailRepeats = 125.0f;
        terrain.WaterEnabled = true;
        terrain.WaterTexture = "teratextures\\PoolWater.jpg";
        terrain.WaterRepeats = 50.0f;
        terrain.Reflection = 128;
        doc.TerrainPresent = true;
        BuildTerrainMesh(terrain, mesh);
    }
};

// Runs `action`; the first modal dialog that opens meanwhile is handed to
// `answer`, which must close it. Returns whether one opened.
bool WithModal(const std::function<void(QWidget*)>& answer, const std::function<void()>& action) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (seen || !modal) return;
        seen = true;
        answer(modal);
    });
    poll.start(5);
    action();
    poll.stop();
    return seen;
}

// A check box takes clicks on its box and caption only: click the box.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

const char* kFolderRule = "Textures must be in the TeraTextures folder or a sub-folder of it.\n\n";

TEST(frmTeraSettings, WithoutATerrainOpensOnNormalWaterAndTheDefaultPresets) {
    SettingsEditor e;
    frmTeraSettings form(e.Target(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Terrain Settings...");
    EXPECT_FALSE(form.isModal());
    EXPECT_TRUE(form.SettingsLoaded);
    EXPECT_TRUE(form.optTeraStruct[StructureNormal]->isChecked());
    EXPECT_TRUE(form.chkWater->isChecked());
    EXPECT_EQ(form.txtGround->text(), "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(form.txtDetail->text(), "teratextures\\GrassDetail.jpg");
    EXPECT_EQ(form.lblGround->text(), "10");
    EXPECT_EQ(form.lblDetail->text(), "160");
    EXPECT_EQ(form.txtWater->text(), "teratextures\\TropicalWater.jpg");
    EXPECT_EQ(form.lblWater->text(), "50");
    EXPECT_EQ(form.lblReflection->text(), "128");
    for (QPushButton* b : {form.btnGround[1], form.btnDetail[1], form.btnWater[1]}) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(form.btnMain[2]->text(), "Default Terrain Settings");
    EXPECT_EQ(form.btnLand[6]->text(), "SandStone");
    EXPECT_EQ(form.btnSea[1]->text(), "DeepSea");
}

TEST(frmTeraSettings, OpenShowsAFreshModelessDialogThatIsDiscardedOnClose) {
    SettingsEditor e;
    QPointer<frmTeraSettings> form = frmTeraSettings::Open(e.Target(), nullptr);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(form->btnMain[1], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(e.applied, 0);
    EXPECT_FALSE(e.doc.TerrainPresent);
}

TEST(frmTeraSettings, OkWithoutATerrainMakesAFlatNormalGridWithoutAsking) {
    for (const bool water : {true, false}) {
        SettingsEditor e;
        frmTeraSettings form(e.Target(), nullptr);
        form.show();
        if (!water) {
            ClickBox(form.chkWater);
            EXPECT_FALSE(form.txtWater->isEnabled());
            EXPECT_FALSE(form.btnSea[8]->isEnabled());
            EXPECT_FALSE(form.hsReflection->isEnabled());
            EXPECT_FALSE(form.lblWaterInfo[2]->isEnabled());
        }
        QTest::mouseClick(form.btnMain[0], Qt::LeftButton);
        EXPECT_TRUE(e.platform.messages.empty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(e.applied, 1);
        EXPECT_TRUE(e.lastCleared);
        ASSERT_EQ(e.terrain.PointsX, 205);
        ASSERT_EQ(e.terrain.PointsZ, 205);
        EXPECT_TRUE(e.doc.TerrainPresent);
        const float level = water ? 1.0f : 0.0f;
        for (int32_t z = 0; z < 205; z += 17)
            for (int32_t x = 0; x < 205; x += 11) ASSERT_EQ(e.terrain.Heights(z, x), level);
        EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
        EXPECT_EQ(e.terrain.DetailRepeats, 160.0f);
        EXPECT_EQ(e.terrain.WaterEnabled, water);
        EXPECT_EQ(e.terrain.WaterTexture, "teratextures\\TropicalWater.jpg");
        EXPECT_EQ(e.terrain.WaterRepeats, water ? 50.0f : 1.0f);
        EXPECT_EQ(e.terrain.Reflection, water ? 128 : 0);
    }
}

TEST(frmTeraSettings, FillsFromTheTerrainAndShowsRepeatsClampedToTheSliders) {
    SettingsEditor e;
    e.Load(102, 102);
    e.terrain.GroundRepeats = 300.0f;
    e.terrain.DetailRepeats = 0.0f;
    e.terrain.WaterEnabled = false;
    e.terrain.Reflection = 77;
    frmTeraSettings form(e.Target(), nullptr);
    EXPECT_TRUE(form.optTeraStruct[StructureLow]->isChecked());
    EXPECT_EQ(form.txtGround->text(), "teratextures\\RockTerrain.jpg");
    EXPECT_EQ(form.lblGround->text(), "255");
    EXPECT_EQ(form.lblDetail->text(), "1");
    EXPECT_FALSE(form.chkWater->isChecked());
    EXPECT_FALSE(form.txtWater->isEnabled());
    EXPECT_FALSE(form.btnWater[1]->isEnabled());
    EXPECT_EQ(form.lblReflection->text(), "77");
}

TEST(frmTeraSettings, ADifferentStructureAsksAndTheAnswerDecides) {
    struct Case {
        MessageResult answer;
        bool applied;
        int32_t points;
    };
    for (const Case& c : {Case{MessageResult::No, true, 205}, Case{MessageResult::Yes, true, 409},
                          Case{MessageResult::Cancel, false, 205}}) {
        SettingsEditor e;
        e.Load(205, 205);
        EditHeights(e.Door(), "Edit", [](Terrain&, TerrainMesh&) {});
        const float before = e.terrain.Heights(3, 4);
        frmTeraSettings form(e.Target(), nullptr);
        form.show();
        QTest::mouseClick(form.optTeraStruct[StructureHigh], Qt::LeftButton);
        QTest::mouseClick(form.btnLand[3], Qt::LeftButton);  // Sand
        e.platform.messageAnswers = {c.answer};
        QTest::mouseClick(form.btnMain[0], Qt::LeftButton);

        ASSERT_EQ(e.platform.messages.size(), 1u);
        const fixture::MessageShown& m = e.platform.messages[0];
        EXPECT_EQ(m.text,
                  "Terrain structure specified is different than terrain in editor.\n"
                  "Clear the current terrain in the editor?");
        EXPECT_EQ(m.title, "Warning!");
        EXPECT_EQ(m.icon, MessageIcon::Question);
        EXPECT_EQ(m.buttons, MessageButtons::YesNoCancel);

        EXPECT_EQ(e.applied, c.applied ? 1 : 0);
        EXPECT_EQ(form.isVisible(), !c.applied) << "Cancel keeps the dialog open";
        EXPECT_EQ(e.terrain.PointsX, c.points);
        EXPECT_EQ(e.terrain.GroundTexture,
                  c.applied ? "teratextures\\SandTerrain.jpg" : "teratextures\\RockTerrain.jpg");
        if (c.answer == MessageResult::Yes) {
            EXPECT_TRUE(e.lastCleared);
            EXPECT_EQ(e.terrain.Heights(3, 4), 1.0f);
            EXPECT_EQ(e.terrain.Heights(408, 408), 1.0f);
            EXPECT_EQ(UndoName(e.history), "Terrain Settings");  // the old grid can come back
        } else {
            EXPECT_FALSE(e.lastCleared);
            EXPECT_EQ(e.terrain.Heights(3, 4), before);
            EXPECT_TRUE(e.history.CanUndo);
        }
    }
}

TEST(frmTeraSettings, AnOddGridOpensAsCustomWithoutTheCustomDialogAndAppliesWithoutAsking) {
    SettingsEditor e;
    e.Load(256, 256);
    frmTeraSettings* form = nullptr;
    const bool opened =
        WithModal([](QWidget* w) { w->close(); }, [&] { form = new frmTeraSettings(e.Target(), nullptr); });
    EXPECT_FALSE(opened);
    ASSERT_TRUE(form->optTeraStruct[StructureCustom]->isChecked());
    QTest::mouseClick(form->btnMain[0], Qt::LeftButton);
    EXPECT_TRUE(e.platform.messages.empty());
    EXPECT_EQ(e.applied, 1);
    EXPECT_EQ(e.terrain.PointsX, 256);
    EXPECT_EQ(e.terrain.Heights(5, 5), 2.0f + 5.0f + 0.0f);
    delete form;
}

TEST(frmTeraSettings, ChoosingCustomOpensTheCustomDialogAndItsCountsAreApplied) {
    SettingsEditor e;
    e.Load(205, 205);
    frmTeraSettings form(e.Target(), nullptr);
    form.show();
    const bool opened = WithModal(
        [](QWidget* w) {
            auto* custom = qobject_cast<frmTeraCustom*>(w);
            ASSERT_NE(custom, nullptr);
            ClickBox(custom->chkSame);
            custom->hsSize[1]->setValue(228);
            QTest::mouseClick(custom->btnOkay, Qt::LeftButton);
        },
        [&] { QTest::mouseClick(form.optTeraStruct[StructureCustom], Qt::LeftButton); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(form.CustomPointsX, "205");
    EXPECT_EQ(form.CustomPointsZ, "228");
    EXPECT_TRUE(e.shared.CustomCountsChanged);

    e.platform.messageAnswers = {MessageResult::Yes};
    QTest::mouseClick(form.btnMain[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.messages.size(), 1u);
    EXPECT_EQ(e.terrain.PointsX, 205);
    EXPECT_EQ(e.terrain.PointsZ, 228);
    EXPECT_EQ(e.terrain.SpacingZ, 1024.0f / 228.0f);
    EXPECT_FALSE(e.shared.CustomCountsChanged);
}

TEST(frmTeraSettings, InvalidBoxesTurnRedAndOkReportsThem) {
    SettingsEditor e;
    frmTeraSettings form(e.Target(), nullptr);
    form.show();
    const QColor normal = form.txtGround->palette().color(QPalette::Text);
    for (const char* path : {"C:\\Games\\Mine.jpg", "/home/me/Mine.jpg"}) {
        e.platform.messages.clear();
        form.txtGround->setText(path);
        EXPECT_EQ(form.txtGround->palette().color(QPalette::Text), QColor(255, 0, 0)) << path;
        EXPECT_FALSE(form.btnGround[1]->isEnabled()) << path;
        QTest::mouseClick(form.btnMain[0], Qt::LeftButton);
        ASSERT_EQ(e.platform.messages.size(), 1u) << path;
        EXPECT_EQ(e.platform.messages[0].text,
                  std::string(kFolderRule) + "The Ground Texture is Invalid! (" + path + ")\n");
        EXPECT_EQ(e.platform.messages[0].title, "Invalid Texture");
        EXPECT_EQ(e.platform.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(e.platform.messages[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(e.applied, 0);
        EXPECT_FALSE(e.doc.TerrainPresent);
    }
    // Inside the application folder but outside teratextures is accepted.
    form.txtGround->setText("Mine.jpg");
    EXPECT_EQ(form.txtGround->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(form.btnGround[1]->isEnabled());

    // With water off an invalid water box is not an error.
    form.txtWater->setText("D:\\Water.jpg");
    form.txtDetail->setText("D:\\Detail.jpg");
    ClickBox(form.chkWater);
    e.platform.messages.clear();
    QTest::mouseClick(form.btnMain[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.messages.size(), 1u);
    EXPECT_EQ(e.platform.messages[0].text,
              std::string(kFolderRule) + "The Detail Texture is Invalid! (D:\\Detail.jpg)\n");
    QTest::mouseClick(form.btnDetail[2], Qt::LeftButton);
    QTest::mouseClick(form.btnMain[0], Qt::LeftButton);
    EXPECT_EQ(e.applied, 1);
    EXPECT_EQ(e.terrain.GroundTexture, "Mine.jpg");
}

TEST(frmTeraSettings, EmptyBoxesApplyTheDefaultGroundAndNoDetail) {
    SettingsEditor e;
    e.Load(205, 205);
    frmTeraSettings form(e.Target(), nullptr);
    QTest::mouseClick(form.btnGround[2], Qt::LeftButton);
    QTest::mouseClick(form.btnDetail[2], Qt::LeftButton);
    EXPECT_TRUE(form.txtGround->text().isEmpty());
    EXPECT_FALSE(form.btnGround[1]->isEnabled());
    QTest::mouseClick(form.btnMain[0], Qt::LeftButton);
    EXPECT_TRUE(e.platform.messages.empty());
    EXPECT_EQ(e.applied, 1);
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(e.terrain.DetailTexture, "");
}

TEST(frmTeraSettings, PresetsAndDefaultsFillTheBoxesButNotTheStructureOrWater) {
    SettingsEditor e;
    e.Load(409, 409);
    e.terrain.WaterEnabled = false;
    frmTeraSettings form(e.Target(), nullptr);
    QTest::mouseClick(form.btnLand[6], Qt::LeftButton);
    EXPECT_EQ(form.txtGround->text(), "teratextures\\SandstoneTerrain.jpg");
    EXPECT_EQ(form.txtDetail->text(), "");
    EXPECT_EQ(form.lblGround->text(), "50");
    EXPECT_EQ(form.lblDetail->text(), "1");
    ClickBox(form.chkWater);
    QTest::mouseClick(form.btnSea[3], Qt::LeftButton);
    EXPECT_EQ(form.txtWater->text(), "teratextures\\IceWater.jpg");
    EXPECT_EQ(form.lblWater->text(), "30");
    EXPECT_EQ(form.lblReflection->text(), "255");
    ClickBox(form.chkWater);

    QTest::mouseClick(form.btnMain[2], Qt::LeftButton);
    EXPECT_EQ(form.txtGround->text(), "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(form.lblDetail->text(), "160");
    EXPECT_EQ(form.txtWater->text(), "teratextures\\TropicalWater.jpg");
    EXPECT_EQ(form.lblReflection->text(), "128");
    EXPECT_TRUE(form.optTeraStruct[StructureHigh]->isChecked());
    EXPECT_FALSE(form.chkWater->isChecked());
    EXPECT_EQ(e.applied, 0);
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\RockTerrain.jpg");
}

TEST(frmTeraSettings, OpenStripsTheApplicationFolderWhateverItsCase) {
    SettingsEditor e;
    e.doc.AppFolder = "/opt/Zyntra/";
    frmTeraSettings form(e.Target(), nullptr);
    e.platform.openAnswers = {"/OPT/zyntra/TeraTextures/Mine/Rock.jpg", "", "/elsewhere/Rock.jpg"};
    QTest::mouseClick(form.btnGround[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.openDialogs.size(), 1u);
    const FileDialogOptions& o = e.platform.openDialogs[0];
    EXPECT_EQ(o.title, "Select Texture...");
    EXPECT_EQ(o.filter, "Texture Files (*.jpg;*.tga)|*.jpg;*.tga");
    EXPECT_EQ(o.defaultExtension, "jpg");
    EXPECT_EQ(o.initialFolder, "/opt/Zyntra/teratextures");
    EXPECT_EQ(o.initialFile, "/opt/Zyntra/teratextures/GrassTerrain.jpg");
    EXPECT_TRUE(o.fileMustExist);
    EXPECT_EQ(form.txtGround->text(), "TeraTextures\\Mine\\Rock.jpg");

    QTest::mouseClick(form.btnDetail[0], Qt::LeftButton);  // cancelled
    EXPECT_EQ(form.txtDetail->text(), "teratextures\\GrassDetail.jpg");

    QTest::mouseClick(form.btnWater[0], Qt::LeftButton);
    EXPECT_EQ(form.txtWater->text(), "/elsewhere/Rock.jpg");
    EXPECT_FALSE(form.btnWater[1]->isEnabled());

    QTest::mouseClick(form.btnGround[2], Qt::LeftButton);
    QTest::mouseClick(form.btnGround[0], Qt::LeftButton);
    EXPECT_EQ(e.platform.openDialogs.back().initialFile, "");
}

// A 3 x 2 Targa written from the file layout.
void WriteSmallTarga(const std::string& path) {
    fixture::Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
    for (int i = 0; i < 6; ++i) {
        b.push_back(static_cast<uint8_t>(10 * i));  // blue
        b.push_back(0);
        b.push_back(200);  // red
    }
    fixture::WriteFile(path, b);
}

TEST(frmTeraSettings, ViewShowsTheBoxTextureAtItsOwnSize) {
    SettingsEditor e;
    const std::string app = fixture::TempDir("frm-view") + "/";
    std::filesystem::create_directories(app + "TeraTextures");
    WriteSmallTarga(app + "TeraTextures/Small.tga");
    e.doc.AppFolder = app;
    frmTeraSettings form(e.Target(), nullptr);
    form.txtGround->setText("teratextures\\Small.tga");
    QSize pictureSize, windowSize;
    bool pictureShown = false, labelShown = true;
    const bool opened = WithModal(
        [&](QWidget* w) {
            auto* viewer = qobject_cast<frmViewTexture*>(w);
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->windowTitle(), "View Texture...");
            pictureSize = viewer->pbView->size();
            windowSize = viewer->size();
            pictureShown = viewer->pbView->isVisible();
            labelShown = viewer->Label1->isVisible();
            QTest::mouseClick(viewer->pbView, Qt::LeftButton);
        },
        [&] { QTest::mouseClick(form.btnGround[1], Qt::LeftButton); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(e.shared.TextureViewPath, "teratextures\\Small.tga");
    EXPECT_EQ(pictureSize, QSize(3, 2));
    EXPECT_EQ(windowSize, QSize(3, 2));
    EXPECT_TRUE(pictureShown);
    EXPECT_FALSE(labelShown);
    EXPECT_EQ(e.image.Width(), 3);  // loaded into the shared image
}

TEST(frmViewTexture, AFileThatCannotBeLoadedShowsOnlyTheLabel) {
    fixture::FakePlatform platform;
    cDIBSection image;
    frmViewTexture viewer(fixture::TempDir("frm-view-missing") + "/", "teratextures\\Missing.jpg", image, platform,
                          nullptr);
    viewer.show();
    EXPECT_LT(viewer.LoadResult, 0);
    EXPECT_FALSE(viewer.pbView->isVisible());
    EXPECT_TRUE(viewer.Label1->isVisible());
    EXPECT_EQ(viewer.Label1->text(), "Invalid Picture File or Filename");
    // Below it: which file, and why.
    EXPECT_TRUE(viewer.lblReason->isVisible());
    EXPECT_TRUE(viewer.lblReason->text().endsWith("\nThe file does not exist."))
        << viewer.lblReason->text().toStdString();
    EXPECT_TRUE(viewer.lblReason->toolTip().endsWith("Missing.jpg")) << viewer.lblReason->toolTip().toStdString();
    EXPECT_GE(viewer.height(), viewer.lblReason->geometry().bottom());
    EXPECT_FALSE(viewer.lblReason->geometry().intersects(viewer.Label1->geometry()));
    QTest::mouseClick(viewer.Label1, Qt::LeftButton);
    EXPECT_FALSE(viewer.isVisible());
}

TEST(frmViewTexture, ALongPathIsShortenedToTheDialogAndAFolderIsNamedAsOne) {
    fixture::FakePlatform platform;
    cDIBSection image;
    const std::string app = fixture::TempDir("frm-view-folder") + "/";
    const std::string deep = "teratextures/" + std::string(120, 'd') + "/Folder.jpg";
    std::filesystem::create_directories(app + deep);
    frmViewTexture viewer(app, deep, image, platform, nullptr);
    viewer.show();
    EXPECT_LT(viewer.LoadResult, 0);
    const QStringList lines = viewer.lblReason->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_LE(viewer.lblReason->fontMetrics().horizontalAdvance(lines[0]), viewer.width());
    EXPECT_EQ(lines[1], "It is a folder, not a picture file.");
    EXPECT_TRUE(viewer.lblReason->toolTip().endsWith("Folder.jpg"));

    // A name leading out of the application folder is shown as stored.
    frmViewTexture outside(app, "C:\\Games\\Mine.jpg", image, platform, nullptr);
    EXPECT_EQ(outside.lblReason->text(), "C:\\Games\\Mine.jpg\nTextures must be in the application's folder.");
}

TEST(frmViewTexture, ALoadedPictureShowsNoReason) {
    fixture::FakePlatform platform;
    cDIBSection image;
    const std::string app = fixture::TempDir("frm-view-loaded") + "/";
    std::filesystem::create_directories(app + "TeraTextures");
    WriteSmallTarga(app + "TeraTextures/Small.tga");
    frmViewTexture viewer(app, "teratextures\\Small.tga", image, platform, nullptr);
    viewer.show();
    EXPECT_EQ(viewer.LoadResult, 0);
    EXPECT_FALSE(viewer.Label1->isVisible());
    EXPECT_FALSE(viewer.lblReason->isVisible());
}

TEST(frmTeraCustom, SlidersLabelsAndTheEqualBox) {
    Terrain none;
    TerrainSettingsShared shared;
    std::string cx, cz;
    frmTeraCustom fresh(none, shared, cx, cz, nullptr);
    EXPECT_EQ(fresh.windowTitle(), "Custom Terrain Detail...");
    EXPECT_EQ(fresh.hsSize[0]->value(), 205);
    EXPECT_EQ(fresh.lblDistance[0]->text(), "5.00 meters");
    EXPECT_TRUE(fresh.chkSame->isChecked());
    fresh.hsSize[1]->setValue(512);
    EXPECT_EQ(fresh.hsSize[0]->value(), 512);
    EXPECT_EQ(fresh.lblSize[0]->text(), "512");
    EXPECT_EQ(fresh.lblDistance[1]->text(), "2 meters");
    ClickBox(fresh.chkSame);
    fresh.hsSize[0]->setValue(205);
    fresh.hsSize[1]->setValue(228);
    EXPECT_EQ(fresh.lblDistance[0]->text(), "5 meters");
    EXPECT_EQ(fresh.lblDistance[1]->text(), "4.49 meters");
    ClickBox(fresh.chkSame);
    EXPECT_EQ(fresh.hsSize[1]->value(), 205);
    EXPECT_EQ(fresh.lblSize[1]->text(), "205");

    Terrain odd;
    odd.PointsX = 100;
    odd.PointsZ = 300;
    frmTeraCustom custom(odd, shared, cx, cz, nullptr);
    EXPECT_FALSE(custom.chkSame->isChecked());
    EXPECT_EQ(custom.hsSize[0]->value(), 100);
    EXPECT_EQ(custom.hsSize[1]->value(), 300);
    EXPECT_EQ(custom.lblDistance[0]->text(), "10.24 meters");
}

TEST(frmTeraCustom, OkMarksAChangeOnlyForOtherCountsAndCancelKeepsEverything) {
    Terrain t;
    t.PointsX = t.PointsZ = 205;
    TerrainSettingsShared shared;
    std::string cx, cz;
    {
        frmTeraCustom same(t, shared, cx, cz, nullptr);
        QTest::mouseClick(same.btnOkay, Qt::LeftButton);
        EXPECT_EQ(same.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(shared.CustomCountsChanged);
    EXPECT_EQ(cx, "205");
    {
        frmTeraCustom cancelled(t, shared, cx, cz, nullptr);
        cancelled.hsSize[0]->setValue(300);
        QTest::mouseClick(cancelled.btnCancel, Qt::LeftButton);
    }
    EXPECT_FALSE(shared.CustomCountsChanged);
    EXPECT_EQ(cx, "205");
    {
        frmTeraCustom other(t, shared, cx, cz, nullptr);
        other.hsSize[0]->setValue(300);
        QTest::mouseClick(other.btnOkay, Qt::LeftButton);
    }
    EXPECT_TRUE(shared.CustomCountsChanged);
    EXPECT_EQ(cx, "300");
    EXPECT_EQ(cz, "300");
}

}  // namespace
}  // namespace zq
