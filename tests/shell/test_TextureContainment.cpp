// The editor loads textures only by names inside the application folder, so
// the custom texture dialog must store such a name even when the user saves
// the picture somewhere else.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "Fixture.h"
#include "TerrainBuilder.h"
#include "generators/GeneratorFixture.h"
#include "ui/frmCustomTexture.h"
#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"
#include "support/FakePlatform.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

// A small flat terrain in an editor whose application folder is `app`.
struct ContainedEditor : test::GeneratorPieces {
    fixture::FakePlatform platform;
    std::string base = fixture::TempDir("ui-texture-containment");
    std::string app = base + "/App/";

    ContainedEditor() {
        fs::create_directories(app);
        terrain = test::BuildTerrain(16, 16, 64.0f, 64.0f);
        terrain.GroundTexture = "teratextures\\GrassTerrain.jpg";
        doc.TerrainPresent = true;
        doc.AppFolder = app;
        BuildTerrainMesh(terrain, mesh);
    }
};

TEST(TextureContainment, ACustomTextureSavedOutsideIsCopiedInAndStoredByItsRelativeName) {
    ContainedEditor e;
    fs::create_directories(e.base + "/Pictures");
    const std::string saved = e.base + "/Pictures/Hills.tga";
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    e.platform.saveAnswers = {saved};
    QTest::mouseClick(form.btnSave, Qt::LeftButton);

    ASSERT_TRUE(e.platform.messages.empty()) << e.platform.messages[0].text;
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\Hills.tga");
    EXPECT_EQ(fixture::ReadFile(e.app + "teratextures/Hills.tga"), fixture::ReadFile(saved));
    // The stored name is one the loader takes.
    const std::string resolved = ResolveAppFile(e.doc.AppFolder, e.terrain.GroundTexture);
    ASSERT_FALSE(resolved.empty());
    cDIBSection image;
    EXPECT_EQ(LoadImageFile(resolved, image, e.platform), LoadImageOk);
    EXPECT_EQ(image.Width(), 512);
}

TEST(TextureContainment, ACopyThatCannotBeMadeIsReportedAndTheTerrainKeepsItsTexture) {
    ContainedEditor e;
    fixture::WriteFile(e.app + "teratextures", {1});  // a file where the folder belongs
    frmCustomTexture form(e.Target(), e.platform, nullptr);
    form.show();
    e.platform.saveAnswers = {e.base + "/Hills.tga"};
    QTest::mouseClick(form.btnSave, Qt::LeftButton);

    ASSERT_EQ(e.platform.messages.size(), 1u);
    EXPECT_EQ(e.platform.messages[0].title, "Error!");
    EXPECT_NE(e.platform.messages[0].text.find("teratextures"), std::string::npos) << e.platform.messages[0].text;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(e.terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(e.observer.changes, 0);
}

}  // namespace
}  // namespace zq
