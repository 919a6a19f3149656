// Texture names from files resolve only inside the application folder, and
// the names the painter stores lead the loader back to the picture.

#include <gtest/gtest.h>

#include <filesystem>

#include "Fixture.h"
#include "RunProcess.h"
#include "picture/AppPath.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

// The stored name AppTextureName gives; a test failure (and "") when it fails.
std::string NameOf(const std::string& texturePath, const std::string& appFolder) {
    const Result<std::string> name = AppTextureName(texturePath, appFolder);
    if (!name) ADD_FAILURE() << name.Error().Text();
    return name ? *name : std::string();
}

// base/App is the application folder; base/outside holds what no name from
// a file may reach.
class AppFolder : public ::testing::Test {
protected:
    // The mixed case of "TeraTextures/Grass.JPG" is deliberate: the tests ask for it in other
    // spellings and expect the one on disk back. The two files differ in content, so a copy can be
    // traced to its source.
    void SetUp() override {
        base = fixture::TempDir("app-path");
        app = base + "/App";
        outside = base + "/outside";
        fs::create_directories(app + "/TeraTextures");
        fs::create_directories(outside);
        fixture::WriteFile(app + "/TeraTextures/Grass.JPG", {1, 2, 3});
        fixture::WriteFile(outside + "/red.tga", {9, 9, 9});
    }
    // The target is stored as written, and a relative one is followed from the folder that holds
    // the link. From inside TeraTextures it therefore takes "../../outside" to reach base/outside,
    // but from App itself "../outside" is enough.
    void Link(const std::string& target, const std::string& at) { fs::create_symlink(target, app + "/" + at); }

    std::string base, app, outside;
};

TEST_F(AppFolder, NamesLeadingOutsideAreRefusedAndOthersResolve) {
    Link("../outside", "link-out");
    Link(outside + "/red.tga", "TeraTextures/abs-out.jpg");
    Link("../../outside/red.tga", "TeraTextures/rel-out.jpg");
    Link("Grass.JPG", "TeraTextures/in.jpg");
    Link(app + "/TeraTextures", "abs-in");
    Link("TeraTextures", "lnk-dir-in");
    Link("../App/TeraTextures", "around");  // up and straight back in
    Link("..", "up");
    Link("hop", "TeraTextures/loop");
    Link("loop", "TeraTextures/hop");
    Link("nowhere.jpg", "TeraTextures/dangling.jpg");
    Link("../../outside/none.jpg", "TeraTextures/dangling-out.jpg");
    fixture::WriteFile(app + "/TeraTextures/bell\x07.jpg", {1, 2, 3});

    struct Case {
        std::string name;
        std::string resolved;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"..\\outside\\red.tga", ""},
        {"teratextures\\..\\..\\outside\\red.tga", ""},
        {".\\..\\outside\\red.tga", ""},
        {"teratextures/../Grass.JPG", ""},  // even when it would come back in
        {outside + "/red.tga", ""},
        {"\\outside\\red.tga", ""},
        {"C:\\outside\\red.tga", ""},
        {"c:red.tga", ""},
        {"", ""},
        {std::string("..\0x/outside/red.tga", 20), ""},  // the system would read ".." alone
        {std::string("teratextures\\grass.jpg\0.png", 27), ""},
        {"teratextures\\bell\x07.jpg", ""},  // even where such a file is there
        {"teratextures\\grass.jpg\r", ""},
        {"teratextures\\\x1b[2Jgrass.jpg", ""},
        {"link-out\\red.tga", ""},
        {"teratextures\\abs-out.jpg", ""},
        {"TERATEXTURES\\REL-OUT.JPG", ""},
        {"up\\App\\TeraTextures\\Grass.JPG", ""},
        {"teratextures\\loop", ""},
        {"teratextures\\dangling-out.jpg", ""},
        {"teratextures\\grass.jpg", app + "/TeraTextures/Grass.JPG"},
        {"TeraTextures\\in.jpg", app + "/TeraTextures/in.jpg"},
        {"ABS-IN\\grass.jpg", app + "/abs-in/Grass.JPG"},
        {"lnk-dir-in\\Grass.JPG", app + "/lnk-dir-in/Grass.JPG"},
        {"around\\GRASS.jpg", app + "/around/Grass.JPG"},
        {".\\teratextures\\.\\grass.jpg", app + "/TeraTextures/Grass.JPG"},
        {"teratextures\\x..jpg", app + "/TeraTextures/x..jpg"},  // ".." only as a whole component
        {"teratextures\\dangling.jpg", app + "/TeraTextures/dangling.jpg"},
        {"teratextures\\Missing\\deeper.jpg", app + "/TeraTextures/Missing/deeper.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveAppFile(app + "/", c.name), c.resolved) << c.name;
    // The folder given in Windows form, or through a link of its own.
    fs::create_symlink(app, base + "/AppLink");
    EXPECT_EQ(ResolveAppFile(base + "/AppLink\\", "teratextures\\GRASS.jpg"), base + "/AppLink/TeraTextures/Grass.JPG");
    EXPECT_EQ(ResolveAppFile(base + "/AppLink", "link-out\\red.tga"), "");
}

// With no folder to look into there is no spelling on disk to adopt, so the case stays as given
// and only the separators change. Names that climb out are refused all the same.
TEST_F(AppFolder, AFolderThatIsNotThereKeepsSafeNamesAsGiven) {
    EXPECT_EQ(ResolveAppFile("/no/such/zq/", "teratextures\\Grass.jpg"), "/no/such/zq/teratextures/Grass.jpg");
    EXPECT_EQ(ResolveAppFile("/no/such/zq/", "..\\Grass.jpg"), "");
}

TEST_F(AppFolder, APictureInsideIsNamedRelativeAndNotCopied) {
    fs::create_directories(app + "/TeraTextures/Sub");
    fixture::WriteFile(app + "/TeraTextures/Sub/Rock.tga", {4});
    std::string name;
    name = NameOf(app + "/TeraTextures/Sub/Rock.tga", app + "/");
    EXPECT_EQ(name, "TeraTextures\\Sub\\Rock.tga");
    // Named by a path that wanders: still the same file.
    name = NameOf(app + "/TeraTextures/../TeraTextures/Sub/Rock.tga", app);
    EXPECT_EQ(name, "TeraTextures\\Sub\\Rock.tga");
    EXPECT_FALSE(fs::exists(app + "/TeraTextures/Rock.tga"));
}

TEST_F(AppFolder, APictureOutsideIsCopiedIntoTeratexturesUnderAFreeName) {
    fs::remove_all(app + "/TeraTextures");
    std::string name;
    name = NameOf(outside + "/red.tga", app + "/");
    EXPECT_EQ(name, "teratextures\\red.tga");
    EXPECT_EQ(fixture::ReadFile(app + "/teratextures/red.tga"), (fixture::Bytes{9, 9, 9}));
    EXPECT_EQ(ResolveAppFile(app, name), app + "/teratextures/red.tga");

    // The same picture again: the copy there is used.
    name = NameOf(outside + "/red.tga", app);
    EXPECT_EQ(name, "teratextures\\red.tga");
    EXPECT_FALSE(fs::exists(app + "/teratextures/red-2.tga"));

    // Another picture of that name keeps the first one and takes the next
    // free name; names matching under another case count as taken.
    fs::create_directories(base + "/elsewhere");
    fixture::WriteFile(base + "/elsewhere/RED.TGA", {7});
    fixture::WriteFile(app + "/teratextures/RED-2.TGA", {6});
    name = NameOf(base + "/elsewhere/RED.TGA", app);
    EXPECT_EQ(name, "teratextures\\RED-3.TGA");
    EXPECT_EQ(fixture::ReadFile(app + "/teratextures/red.tga"), (fixture::Bytes{9, 9, 9}));
    EXPECT_EQ(fixture::ReadFile(app + "/teratextures/RED-2.TGA"), (fixture::Bytes{6}));
    EXPECT_EQ(fixture::ReadFile(app + "/teratextures/RED-3.TGA"), (fixture::Bytes{7}));
}

TEST_F(AppFolder, ACopyGoesIntoTheFolderWhateverItsCase) {
    std::string name;
    name = NameOf(outside + "/red.tga", app);
    EXPECT_EQ(name, "TeraTextures\\red.tga");
    EXPECT_TRUE(fs::exists(app + "/TeraTextures/red.tga"));
}

TEST_F(AppFolder, APathInsideThroughALinkOutIsCopied) {
    Link("../outside", "link-out");
    std::string name;
    name = NameOf(app + "/link-out/red.tga", app);
    EXPECT_EQ(name, "TeraTextures\\red.tga");  // not "link-out\red.tga", which the loader refuses
    EXPECT_NE(ResolveAppFile(app, name), "");
}

TEST_F(AppFolder, NothingIsNamedWhenThePictureOrTheCopyFails) {
    const Result<std::string> missing = AppTextureName(outside + "/none.tga", app);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Error().Path(), outside + "/none.tga");
    EXPECT_NE(missing.Error().Text().find("none.tga"), std::string::npos) << missing.Error().Text();

    // A teratextures folder that is a link out is not written through.
    fs::remove_all(app + "/TeraTextures");
    Link("../outside", "teratextures");
    fixture::WriteFile(base + "/pic.tga", {5});
    const Result<std::string> throughLink = AppTextureName(base + "/pic.tga", app);
    EXPECT_FALSE(throughLink);
    EXPECT_FALSE(throughLink.Error().Message().empty());
    EXPECT_FALSE(fs::exists(outside + "/pic.tga"));
}

// Where the program finds its data: beside itself in a build or an unpacked
// copy, else in the installed layout's share folder.
TEST(FindAppFolder, DataBesideTheProgramElseTheInstalledShareFolder) {
    // The cases share one base but have separate top folders, so data made for one cannot be found
    // by another. Expected results end in a slash whether or not the program's folder was given
    // with one.
    const std::string base = fixture::TempDir("find-app-folder");
    struct Case {
        const char* layout;
        std::vector<std::string> folders;  // made under base
        std::string program;               // the program's folder
        std::string expected;
    } cases[] = {
        {"build tree", {"build/teratextures", "build/tracks"}, "build", "build/"},
        {"copy from Windows", {"copy/TeraTextures"}, "copy/", "copy/"},
        {"installed", {"usr/bin", "usr/share/zyntraquarrex/teratextures"}, "usr/bin", "usr/share/zyntraquarrex/"},
        {"installed, data beside wins", {"opt/bin/teratextures", "opt/share/zyntraquarrex/teratextures"}, "opt/bin",
         "opt/bin/"},
        {"nothing anywhere", {"bare/bin"}, "bare/bin", "bare/bin/"},
        {"a file is no folder", {"file/bin"}, "file/bin", "file/bin/"},
    };
    // Here "teratextures" is a plain file, so it does not count as data. With no share folder
    // either, the answer falls back to the program's own folder.
    fixture::WriteFile(base + "/file/bin/teratextures", {1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        for (const std::string& f : c.folders) fs::create_directories(base + "/" + f);
        EXPECT_EQ(FindAppFolder(base + "/" + c.program), base + "/" + c.expected);
    }
}

TEST(FindAppFolder, TheRunningProgramsFolderEndsWithASlash) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::is_directory(folder));
    // Folder plus file name must give back the program's full path, which holds only if the folder
    // ends in exactly one slash.
    EXPECT_EQ(folder + fs::path(fixture::SelfPath()).filename().string(), fixture::SelfPath());
}

// The last two parts of the path decide: the folder must sit directly in one named "share",
// wherever that is, with or without a trailing slash. A subfolder of it, "share" alone, or the
// bare folder name do not count.
TEST(FindAppFolder, OnlyAShareZyntraquarrexFolderIsSharedData) {
    struct Case {
        const char* folder;
        bool shared;
    } cases[] = {
        {"/usr/share/zyntraquarrex/", true},       {"/usr/share/zyntraquarrex", true},
        {"/opt/zq/share/zyntraquarrex/", true},    {"/home/me/zq/build/", false},
        {"/usr/share/zyntraquarrex/tracks/", false}, {"/usr/share/", false},
        {"zyntraquarrex/", false},                 {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSharedDataFolder(c.folder), c.shared) << c.folder;
}

}  // namespace
}  // namespace zq
