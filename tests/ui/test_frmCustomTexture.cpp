#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "generators/CustomTextureFixture.h"
#include "Fixture.h"
#include "RunProcess.h"
#include "TerrainBuilder.h"
#include "generators/GeneratorFixture.h"
#include "ui/frmCustomTexture.h"
#include "support/FakePlatform.h"

namespace zq {
namespace {

struct TextureEditor : test::GeneratorPieces {
    fixture::FakePlatform platform;

    void Flat(int32_t n, float height) {
        terrain = test::SpanningTerrain(n, n, height);
        terrain.GroundTexture = "teratextures\\GrassTerrain.jpg";
        terrain.GroundRepeats = 10.0f;
        doc.TerrainPresent = true;
        BuildTerrainMesh(terrain, mesh);
    }
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb PixelAt(const RgbImage& image, int32_t x, int32_t y) {
    const std::size_t at = image.Offset(x, y);
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

Rgb Unpack(int32_t colour) { return {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255}; }

TEST(frmCustomTexture, OpensWithTheDefaultsAndAPixelPerControlPoint) {
    TextureEditor e;
    e.Flat(102, 1.0f);
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    EXPECT_EQ(form.windowTitle(), "Create Custom Texture...");
    EXPECT_TRUE(form.isModal());
    EXPECT_EQ(form.txtGrass->text(), "3.5");
    EXPECT_TRUE(form.chkSand->isChecked());
    EXPECT_EQ(form.txtSand->text(), "3.0");
    EXPECT_TRUE(form.chkSnow->isChecked());
    EXPECT_EQ(form.txtSnow->text(), "100.0");
    EXPECT_EQ(form.txtVariation->text(), "16");
    EXPECT_EQ(form.btnPreset[0]->text(), "Load ");
    EXPECT_EQ(form.lblColor[0]->palette().color(QPalette::Window), QColor(105, 84, 54));
    EXPECT_EQ(form.lblColor[3]->palette().color(QPalette::Window), QColor(192, 192, 200));
    EXPECT_TRUE(form.Settings() == CustomTextureSettings{});
    EXPECT_EQ(form.pbMain->size(), QSize(102, 102));
    EXPECT_EQ(form.pbMain->pixmap().size(), QSize(102, 102));
    EXPECT_GE(form.height(), 365);
    EXPECT_FALSE(form.pbOutput->isVisible());
}

TEST(frmCustomTexture, AFlatTerrainAtOneMetreIsAllSand) {
    TextureEditor e;
    e.Flat(205, 1.0f);
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    const RgbImage& preview = form.Preview();
    ASSERT_EQ(preview.width, 205);
    const Rgb sand = Unpack(CustomTextureSettings{}.Colors[ColorSand]);
    for (int32_t y = 0; y < 205; y += 7)
        for (int32_t x = 0; x < 205; x += 5) {
            const Rgb p = PixelAt(preview, x, y);
            ASSERT_TRUE(p.r >= sand.r && p.r <= sand.r + 16 && p.g >= sand.g && p.g <= sand.g + 16 && p.b >= sand.b &&
                        p.b <= sand.b + 16)
                << x << ", " << y;
        }
}

TEST(frmCustomTexture, UpdateTextureReadsTheBoxesAndSwatches) {
    TextureEditor e;
    e.Flat(10, 50.0f);
    for (int32_t z = 0; z < 10; ++z)
        for (int32_t x = 5; x < 10; ++x) e.terrain.Heights(z, x) = 54.0f;  // a 4 m cliff between x = 4 and 5
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    form.txtVariation->setText("0");
    QTest::mouseClick(form.btnDraw, Qt::LeftButton);
    const CustomTextureSettings d;
    EXPECT_EQ(PixelAt(form.Preview(), 4, 3), Unpack(d.Colors[ColorRock]));
    EXPECT_EQ(PixelAt(form.Preview(), 5, 3), Unpack(d.Colors[ColorRock]));
    EXPECT_EQ(PixelAt(form.Preview(), 2, 3), Unpack(d.Colors[ColorGrass]));
    EXPECT_EQ(PixelAt(form.Preview(), 0, 3), Unpack(d.Colors[ColorRock]));  // 50 m step to the outside

    form.txtSnow->setText(" 40 m");
    QTest::mouseClick(form.btnDraw, Qt::LeftButton);
    EXPECT_EQ(PixelAt(form.Preview(), 2, 3), Unpack(d.Colors[ColorSnow]));
    EXPECT_EQ(PixelAt(form.Preview(), 4, 3), Unpack(d.Colors[ColorRock]));

    // A swatch click asks for a colour and repaints at once; a cancel changes nothing.
    e.platform.colourAnswers = {0x102030};
    QTest::mouseClick(form.lblColor[ColorSnow], Qt::LeftButton);
    EXPECT_EQ(form.Settings().Colors[ColorSnow], PackColour(0x10, 0x20, 0x30));
    EXPECT_EQ(PixelAt(form.Preview(), 2, 3), (Rgb{0x10, 0x20, 0x30}));
    QTest::mouseClick(form.lblColor[ColorSnow], Qt::LeftButton);
    EXPECT_EQ(form.Settings().Colors[ColorSnow], PackColour(0x10, 0x20, 0x30));

    QTest::mouseClick(form.btnPreset[2], Qt::LeftButton);
    EXPECT_TRUE(form.Settings() == CustomTextureSettings{});
}

TEST(frmCustomTexture, APresetSavedAndLoadedIntoAFreshDialogReproducesAllTenValues) {
    TextureEditor e;
    e.Flat(32, 1.0f);
    e.doc.AppFolder = "/opt/zq/";
    const std::string path = fixture::TempDir("frm-preset") + "/Unusual.zyqcp";
    {
        frmCustomTexture form(e.Target(), e.platform, nullptr);
        form.ShowSettings(UnusualTextureSettings());
        e.platform.saveAnswers = {path};
        QTest::mouseClick(form.btnPreset[1], Qt::LeftButton);
        ASSERT_EQ(e.platform.saveDialogs.size(), 1u);
        const FileDialogOptions& o = e.platform.saveDialogs[0];
        EXPECT_EQ(o.title, "Save Custom Texture Preset...");
        EXPECT_EQ(o.filter, "ZYQuarrex Custom Texture Preset (*.zyqcp)|*.zyqcp");
        EXPECT_EQ(o.defaultExtension, "zyqcp");
        EXPECT_EQ(o.initialFolder, "/opt/zq/teratextures");
        EXPECT_EQ(o.initialFile, "");
        EXPECT_TRUE(o.promptOverwrite);
    }
    ASSERT_TRUE(std::filesystem::exists(path));

    frmCustomTexture fresh(e.Target(), e.platform, nullptr);
    e.platform.openAnswers = {path};
    QTest::mouseClick(fresh.btnPreset[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.openDialogs.size(), 1u);
    EXPECT_EQ(e.platform.openDialogs[0].title, "Load Custom Texture Preset...");
    EXPECT_TRUE(e.platform.openDialogs[0].fileMustExist);
    EXPECT_TRUE(fresh.Settings() == UnusualTextureSettings());
    EXPECT_FALSE(fresh.chkSand->isChecked());
    // Recomputed with the loaded values: the flat 1 m ground is grass now.
    EXPECT_EQ(PixelAt(fresh.Preview(), 5, 5).r, 255);
}

TEST(frmCustomTexture, AMissingPresetFileIsReportedAndChangesNothing) {
    TextureEditor e;
    e.Flat(32, 1.0f);
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    form.txtGrass->setText("7");
    const std::string missing = fixture::TempDir("frm-preset-missing") + "/none.zyqcp";
    e.platform.openAnswers = {missing, ""};
    QTest::mouseClick(form.btnPreset[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.messages.size(), 1u);
    // Which file, and why.
    EXPECT_EQ(e.platform.messages[0].text, "Could not open file!\n" + missing + "\nthe file does not exist");
    EXPECT_EQ(e.platform.messages[0].title, "Error!");
    EXPECT_EQ(e.platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(e.platform.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(form.txtGrass->text(), "7");
    QTest::mouseClick(form.btnPreset[0], Qt::LeftButton);  // cancelled
    EXPECT_EQ(e.platform.messages.size(), 1u);
    EXPECT_EQ(form.txtGrass->text(), "7");

    // A name that is there but cannot be read says the system's reason.
    const std::string folder = fixture::TempDir("frm-preset-folder") + "/folder.zyqcp";
    std::filesystem::create_directories(folder);
    e.platform.openAnswers = {folder};
    QTest::mouseClick(form.btnPreset[0], Qt::LeftButton);
    ASSERT_EQ(e.platform.messages.size(), 2u);
    const std::string& text = e.platform.messages[1].text;
    EXPECT_EQ(text.rfind("Could not open file!\n" + folder + "\n", 0), 0u) << text;
    EXPECT_GT(text.size(), ("Could not open file!\n" + folder + "\n").size()) << "no reason given";
    EXPECT_EQ(form.txtGrass->text(), "7");
}

TEST(frmCustomTexture, SaveTextureWritesA512TargaAndMakesItTheGroundTexture) {
    TextureEditor e;
    e.Flat(205, 1.0f);
    const std::string app = fixture::TempDir("frm-save-texture") + "/";
    std::filesystem::create_directories(app + "TeraTextures");
    e.doc.AppFolder = app;
    const float before = e.terrain.Heights(7, 7);
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    const std::string tga = app + "TeraTextures/Mine.tga";
    e.platform.saveAnswers = {tga};
    QTest::mouseClick(form.btnSave, Qt::LeftButton);

    ASSERT_EQ(e.platform.saveDialogs.size(), 1u);
    const FileDialogOptions& o = e.platform.saveDialogs[0];
    EXPECT_EQ(o.title, "Save Custom Texture...");
    EXPECT_EQ(o.filter, "Targa True Image Files (*.tga)|*.tga");
    EXPECT_EQ(o.defaultExtension, "tga");
    EXPECT_EQ(o.initialFolder, app + "TeraTextures");
    EXPECT_TRUE(o.promptOverwrite);

    const fixture::Bytes bytes = fixture::ReadFile(tga);
    ASSERT_EQ(bytes.size(), 18u + 512u * 512u * 3u + 1u);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[12] | (bytes[13] << 8), 512);
    EXPECT_EQ(bytes[14] | (bytes[15] << 8), 512);
    EXPECT_EQ(bytes[16], 24);
    EXPECT_EQ(form.pbOutput->pixmap().size(), QSize(512, 512));

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(e.observer.changes, 1);
    EXPECT_EQ(e.terrain.GroundTexture, "TeraTextures\\Mine.tga");
    EXPECT_EQ(e.terrain.GroundRepeats, 1.0f);
    EXPECT_EQ(e.terrain.DetailTexture, "teratextures\\MultiDetail.jpg");
    EXPECT_EQ(e.terrain.DetailRepeats, 100.0f);
    EXPECT_EQ(e.terrain.Heights(7, 7), before);
    EXPECT_TRUE(e.doc.TerrainModified);  // the new texture name is saved with the terrain
    EXPECT_EQ(e.observer.last & ChangeTextures, static_cast<uint32_t>(ChangeTextures));

    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no PIL";
    const auto r = fixture::RunProcess(
        "/usr/bin/python3",
        {"-c", "import sys; from PIL import Image; im = Image.open(sys.argv[1]); print(im.size, im.mode)", tga});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "(512, 512) RGB\n");
}

TEST(frmCustomTexture, AFailedOrCancelledSaveLeavesTheTerrainAlone) {
    TextureEditor e;
    e.Flat(32, 1.0f);
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    form.show();
    e.platform.saveAnswers = {"", fixture::TempDir("frm-save-fail") + "/no-such-folder/Mine.tga"};
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    EXPECT_TRUE(e.platform.messages.empty());
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    ASSERT_EQ(e.platform.messages.size(), 1u);
    EXPECT_EQ(e.platform.messages[0].title, "Error!");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(e.observer.changes, 0);

    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(e.observer.changes, 0);
}

}  // namespace
}  // namespace zq
