// The settings file made to fail part-way, as every other writer is in the
// command-line tests: the old file survives byte for byte, no temporary copy
// is left in the folder and the save says it failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "FileSizeLimit.h"
#include "Fixture.h"
#include "workflow/SettingsFile.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct CrashSafeSettings : ::testing::Test {
    void SetUp() override {
        dir = fixture::TempDir("crash-safe-settings");
        path = dir + "/" + kSettingsFileName;
        AddRecentFile(recents, true, "/tracks/One.zytrack");
    }
    void TearDown() override { fs::remove_all(dir); }
    bool Save(const std::string& where, std::string* error) {
        const Status saved = SaveSettings(where, settings, sculpt, recents);
        if (!saved && error) *error = saved.Message();
        return saved.IsOk();
    }

    std::string dir;
    std::string path;
    Settings settings;
    SculptSettings sculpt;
    RecentFileList recents;
};

TEST_F(CrashSafeSettings, AFullDiskHalfWayKeepsTheOldFileAndLeavesNoCopy) {
    const fixture::Bytes old(30, ';');
    fixture::WriteFile(path, old);
    const std::size_t full = SettingsText(settings, sculpt, recents).size();
    ASSERT_GT(full, 200u);
    const std::set<std::string> before = Listing(dir);
    std::string error;
    bool saved;
    {
        test::FileSizeLimit limit(full / 2);
        saved = Save(path, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fixture::ReadFile(path), old);
    EXPECT_EQ(Listing(dir), before);
}

// Root may write into read-only folders; nobody can write into a file.
TEST_F(CrashSafeSettings, AFolderThatIsAFileFailsAndCreatesNothing) {
    const fixture::Bytes plain = {'p', 'l', 'a', 'i', 'n'};
    fixture::WriteFile(dir + "/config", plain);
    const std::set<std::string> before = Listing(dir);
    std::string error;
    EXPECT_FALSE(Save(dir + "/config/ZyntraQuarrex/" + kSettingsFileName, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fixture::ReadFile(dir + "/config"), plain);
    EXPECT_EQ(Listing(dir), before);
}

TEST_F(CrashSafeSettings, AFailedReplaceRemovesTheFinishedCopy) {
    fs::create_directories(path);
    const std::set<std::string> before = Listing(dir);
    std::string error;
    EXPECT_FALSE(Save(path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Listing(dir), before);
}

}  // namespace
}  // namespace zq
