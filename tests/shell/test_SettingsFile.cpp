// The settings file: its exact text, reading it back, the remember flags,
// numbers under a comma locale, the folder it lives in and atomic saving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "CommaLocale.h"
#include "DocsTestSupport.h"
#include "Fixture.h"
#include "shell/SettingsFile.h"
#include "scene/mINI.h"

namespace zq {
namespace {

// Checks how settings, sculpt settings and recent files become INI text and come back. The three
// objects travel together in one bundle, which is written by SettingsText or SaveSettings and
// filled by LoadSettings or ApplySettingsText through Ref(). Most tests start from a default
// bundle or from Changed(), and ExpectSame compares two bundles field by field. Tests that touch
// the disk use a temporary folder, and the one that alters the environment puts it back.
struct Parts {
    Settings settings;
    SculptSettings sculpt;
    RecentFileList recents;
    // The loaders write through the returned value into this object, so the Parts must outlive the
    // call that receives it.
    SettingsParts Ref() { return SettingsParts{settings, sculpt, recents}; }
};

// The comparison is byte for byte: lines end in CR LF, a blank line precedes each section, and
// whole numbers keep a bare point, as in "1.". Colour keys are the index followed by CR, CG or CB.
// Colours 0 to 10 are listed; the derived ones from 11 on are not stored.
const char* const kDefaultText =
    ";ZyntraQuarrex v1.32\r\n\r\n"
    "\r\n[General]\r\n"
    "AskImportOverwrite=0\r\nAskLoadNoTerrain=0\r\nAskLoadTrackTerrain=0\r\n"
    "UseWaterTrans=True\r\nWaterTrans=0.75\r\nNoLights=False\r\n"
    "RmbrViews=True\r\nRmbrTools=True\r\nRmbrRecents=True\r\n"
    "\r\n[Views]\r\n"
    "StayAbove=True\r\nViewTerrain=True\r\nViewWater=True\r\nViewSkybox=True\r\nViewTextures=True\r\n"
    "ViewTrack=True\r\nViewGuidelines=False\r\nViewSupports=True\r\nViewTrees=True\r\nClipTerrain=False\r\n"
    "\r\n[Tools]\r\n"
    "SculptTool=0\r\nSculptMode=0\r\nSculptSize=1\r\n"
    "\r\n[Colors]\r\n"
    "0CR=0.\r\n0CG=0.\r\n0CB=1.\r\n"
    "1CR=1.\r\n1CG=0.5\r\n1CB=0.\r\n"
    "2CR=0.\r\n2CG=1.\r\n2CB=0.\r\n"
    "3CR=1.\r\n3CG=1.\r\n3CB=0.\r\n"
    "4CR=1.\r\n4CG=0.\r\n4CB=0.\r\n"
    "5CR=0.75\r\n5CG=0.75\r\n5CB=0.75\r\n"
    "6CR=0.\r\n6CG=0.5\r\n6CB=0.\r\n"
    "7CR=1.\r\n7CG=0.\r\n7CB=1.\r\n"
    "8CR=0.5\r\n8CG=0.5\r\n8CB=0.5\r\n"
    "9CR=0.3\r\n9CG=0.5\r\n9CB=0.3\r\n"
    "10CR=0.2\r\n10CG=0.4\r\n10CB=0.5\r\n"
    "\r\n[Recents]\r\n"
    "0RF=\r\n1RF=\r\n2RF=\r\n3RF=\r\n4RF=\r\n";

// Comparing the whole text at once also catches an extra key, a missing one or a changed order.
TEST(SettingsFile, DefaultsWriteEveryKeyInItsSectionAndOrder) {
    Parts p;
    EXPECT_EQ(SettingsText(p.settings, p.sculpt, p.recents), kDefaultText);
}

// Every value away from its default.
Parts Changed() {
    Parts p;
    Settings& s = p.settings;
    // The three choices avoid 0, the default, and stay within the range the reader accepts.
    s.AskImportOverwrite = 2;
    s.AskLoadNoTerrain = 1;
    s.AskLoadTrackTerrain = 2;
    s.view.UseWaterTrans = false;
    // 0.33 has no exact binary form, so the round trip also tests that enough digits are written.
    s.view.WaterTrans = 0.33f;
    s.view.NoLights = true;
    s.StayAbove = false;
    s.view.ViewTerrain = false;
    s.view.ViewWater = false;
    s.view.ViewSkybox = false;
    s.view.ViewTextures = false;
    s.view.ViewTrack = false;
    s.view.ViewGuidelines = true;
    s.view.ViewSupports = false;
    s.view.ViewTrees = false;
    s.view.ClipTerrain = true;
    // Red and blue depend on the index, so swapped entries are noticed: entry 10 becomes 0.1,
    // 0.50196, 0.7.
    for (std::size_t i = 0; i < kUserColorCount; ++i)
        s.colors[i] = {static_cast<float>(i) / 100.0f, 0.50196f, static_cast<float>(100 - 3 * i) / 100.0f};
    // This has to follow the loop, because entries 11 to 15 are computed from 0 to 4. Without it
    // they would still hold the halves of the default colours and differ from a loaded copy.
    DeriveHalfColors(s.colors);
    p.sculpt = {7, SculptAbsolute, SculptCurve};
    AddRecentFile(p.recents, true, "/tracks/one.zytrack");
    // The newest file goes to the front, so this one becomes entry 0. Its capital extension and
    // the space test how the display name is made.
    AddRecentFile(p.recents, true, "/tracks/Two Words.ZYTRACK");
    return p;
}

// Floats are compared exactly, not within a tolerance, so a value that loses digits in the file
// counts as different. The checks are non-fatal, so one run lists every field that differs.
void ExpectSame(const Parts& a, const Parts& b) {
    const Settings& x = a.settings;
    const Settings& y = b.settings;
    EXPECT_EQ(x.AskImportOverwrite, y.AskImportOverwrite);
    EXPECT_EQ(x.AskLoadNoTerrain, y.AskLoadNoTerrain);
    EXPECT_EQ(x.AskLoadTrackTerrain, y.AskLoadTrackTerrain);
    EXPECT_EQ(x.view.UseWaterTrans, y.view.UseWaterTrans);
    EXPECT_EQ(x.view.WaterTrans, y.view.WaterTrans);
    EXPECT_EQ(x.view.NoLights, y.view.NoLights);
    EXPECT_EQ(x.StayAbove, y.StayAbove);
    EXPECT_EQ(x.view.ViewTerrain, y.view.ViewTerrain);
    EXPECT_EQ(x.view.ViewWater, y.view.ViewWater);
    EXPECT_EQ(x.view.ViewSkybox, y.view.ViewSkybox);
    EXPECT_EQ(x.view.ViewTextures, y.view.ViewTextures);
    EXPECT_EQ(x.view.ViewTrack, y.view.ViewTrack);
    EXPECT_EQ(x.view.ViewGuidelines, y.view.ViewGuidelines);
    EXPECT_EQ(x.view.ViewSupports, y.view.ViewSupports);
    EXPECT_EQ(x.view.ViewTrees, y.view.ViewTrees);
    EXPECT_EQ(x.view.ClipTerrain, y.view.ClipTerrain);
    EXPECT_EQ(x.RmbrViews, y.RmbrViews);
    EXPECT_EQ(x.RmbrTools, y.RmbrTools);
    EXPECT_EQ(x.RmbrRecents, y.RmbrRecents);
    for (std::size_t i = 0; i < kEditorColorCount; ++i) EXPECT_EQ(x.colors[i], y.colors[i]) << "colour " << i;
    EXPECT_EQ(a.sculpt.SculptSize, b.sculpt.SculptSize);
    EXPECT_EQ(a.sculpt.SculptMode, b.sculpt.SculptMode);
    EXPECT_EQ(a.sculpt.SculptTool, b.sculpt.SculptTool);
    for (std::size_t i = 0; i < a.recents.size(); ++i) {
        EXPECT_EQ(a.recents[i].Path, b.recents[i].Path);
        EXPECT_EQ(a.recents[i].Name, b.recents[i].Name);
    }
}

// Saves the changed bundle and loads it into a fresh default one, so a key that is not written or
// not read shows up as a default value.
TEST(SettingsFile, AWrittenFileReadsBackEveryValue) {
    const std::string path = fixture::TempDir("settings-roundtrip") + "/ZyntraQuarrex.ini";
    Parts written = Changed();
    ASSERT_TRUE(SaveSettings(path, written.settings, written.sculpt, written.recents));
    Parts read;
    LoadSettings(path, read.Ref());
    ExpectSame(written, read);
    EXPECT_EQ(read.recents[0].Name, "Two Words");
}

TEST(SettingsFile, NumbersUsePointUnderACommaLocale) {
    fixture::CommaLocale comma;
    // The test needs a locale whose decimal sign is a comma; where none is installed it is
    // skipped, not failed.
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale available";
    Parts p;
    // Parsing that followed the locale would stop at the point and read 0.75 as 0. The keys are
    // found here although no section header precedes them.
    ApplySettingsText(";c\r\nUseWaterTrans=True\r\nWaterTrans=0.75\r\n5CR=0.25", p.Ref());
    EXPECT_FLOAT_EQ(p.settings.view.WaterTrans, 0.75f);
    EXPECT_FLOAT_EQ(p.settings.colors[5].r, 0.25f);
    Parts defaults;
    // The writing direction is checked under the same locale: a comma in any number would break
    // the match.
    EXPECT_EQ(SettingsText(defaults.settings, defaults.sculpt, defaults.recents), kDefaultText);
}

TEST(SettingsFile, KeysAreFoundWhateverTheirCaseAndValuesAreTrimmed) {
    Parts p;
    // Spaces stand before and after the values, and the last line has no line end, yet its 2 must
    // still be read.
    ApplySettingsText(
        ";c\r\n[general]\r\nuseWATERtrans=  false \r\nwatertrans=0.5  \r\nNOLIGHTS=  TRUE\r\n"
        "askloadtrackterrain= 2 ",
        p.Ref());
    EXPECT_FALSE(p.settings.view.UseWaterTrans);
    EXPECT_FLOAT_EQ(p.settings.view.WaterTrans, 0.5f);
    EXPECT_TRUE(p.settings.view.NoLights);
    EXPECT_EQ(p.settings.AskLoadTrackTerrain, 2);
}

// Saves changed values with the three remember flags off, then checks both sides: the text lacks
// those sections, and loading it gives defaults for what they would have held.
TEST(SettingsFile, WithoutRememberingViewsTheyAreNotWrittenAndStartAtTheirDefaults) {
    const std::string path = fixture::TempDir("settings-noviews") + "/ZyntraQuarrex.ini";
    Parts written = Changed();
    written.settings.RmbrViews = false;
    written.settings.RmbrTools = false;
    written.settings.RmbrRecents = false;
    ASSERT_TRUE(SaveSettings(path, written.settings, written.sculpt, written.recents));
    std::string text;
    // The file is read back as raw text, since loading the settings could not tell a missing key
    // from one holding the default.
    ASSERT_TRUE(IniLoad(path, text));
    // One section header and one key are looked for in each group, so neither an empty section nor
    // keys without their header would pass.
    for (const char* gone : {"[Views]", "ViewTerrain", "[Tools]", "SculptSize", "[Recents]", "0RF"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    Parts read;
    LoadSettings(path, read.Ref());
    EXPECT_FALSE(read.settings.RmbrViews);
    // The saved bundle held the opposite of these view defaults, so a match means that the values
    // did not come from it.
    const ViewOptions defaults = Settings::DefaultViewOptions();
    EXPECT_EQ(read.settings.view.ViewTerrain, defaults.ViewTerrain);
    EXPECT_EQ(read.settings.view.ViewGuidelines, defaults.ViewGuidelines);
    EXPECT_EQ(read.settings.view.ClipTerrain, defaults.ClipTerrain);
    EXPECT_TRUE(read.settings.StayAbove);
    EXPECT_EQ(read.sculpt.SculptSize, 1);
    EXPECT_TRUE(read.recents[0].Path.empty());
    // What is not gated still comes back.
    EXPECT_TRUE(read.settings.view.NoLights);
    EXPECT_EQ(read.settings.colors[3], written.settings.colors[3]);
}

TEST(SettingsFile, MissingFileAndUnreadableValuesGiveDefaults) {
    // Starting from changed values shows that loading a missing file resets the bundle instead of
    // leaving it as it was.
    Parts p = Changed();
    LoadSettings(fixture::TempDir("settings-missing") + "/none.ini", p.Ref());
    ExpectSame(p, Parts{});

    // Out-of-range choices would select options that do not exist.
    Parts q;
    // Good and bad values are mixed on purpose: one that cannot be used must not stop the later
    // keys from being read.
    ApplySettingsText(
        ";c\r\nAskImportOverwrite=7\r\nAskLoadNoTerrain=-1\r\nAskLoadTrackTerrain=1.6\r\n"
        "RmbrViews=maybe\r\nSculptTool=9\r\nSculptSize=99\r\nSculptMode=1\r\nNoLights=sure",
        q.Ref());
    EXPECT_EQ(q.settings.AskImportOverwrite, 0);
    EXPECT_EQ(q.settings.AskLoadNoTerrain, 0);
    // The fraction is rounded, not cut: 1.6 becomes 2, which is still a valid choice.
    EXPECT_EQ(q.settings.AskLoadTrackTerrain, 2);
    EXPECT_TRUE(q.settings.RmbrViews);  // not a boolean: left alone
    EXPECT_FALSE(q.settings.view.NoLights);
    EXPECT_EQ(q.sculpt.SculptTool, SculptSquare);
    // 99 is not clamped to the largest size; the size goes back to its default of 1.
    EXPECT_EQ(q.sculpt.SculptSize, 1);
    // The mode is the one valid sculpt value in the text, so it is taken although its neighbours
    // are rejected.
    EXPECT_EQ(q.sculpt.SculptMode, SculptAbsolute);
    // A missing colour key reads as 0, and 11..15 follow 0..4.
    EXPECT_EQ(q.settings.colors[0], (EditorColor{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(q.settings.colors[11], q.settings.colors[0]);
}

TEST(SettingsFile, HalfColoursAreDerivedFromTheFirstFive) {
    Parts p;
    ApplySettingsText(";c\r\n2CR=0.5\r\n2CG=1\r\n2CB=0.25", p.Ref());
    // Entry 13 is half of entry 2, since 13 - 11 = 2: 0.5, 1 and 0.25 become 0.25, 0.5 and 0.125.
    EXPECT_EQ(p.settings.colors[13], (EditorColor{0.25f, 0.5f, 0.125f}));
}

TEST(SettingsFile, AppFolderIsUsedWhenWritableElseTheUsersConfigFolder) {
    const std::string app = fixture::TempDir("settings-app");
    EXPECT_EQ(SettingsFilePath(app + "/"), app + "/ZyntraQuarrex.ini");

    const std::string config = fixture::TempDir("settings-config");
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv may no longer hold it after setenv.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // This folder does not exist, so it cannot be written to and the path moves to the user's
    // configuration folder.
    const std::string fallback = SettingsFilePath("/no/such/installed/copy/");
    EXPECT_EQ(fallback, config + "/ZyntraQuarrex/ZyntraQuarrex.ini");
    // The folder is made on the first save.
    Parts p;
    EXPECT_TRUE(SaveSettings(fallback, p.settings, p.sculpt, p.recents));
    EXPECT_TRUE(std::filesystem::exists(fallback));
    // A variable that was not set is removed again, not left as an empty string, so later tests
    // see the environment they would have had.
    if (previous) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

TEST(SettingsFile, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const std::string path = fixture::TempDir("settings-full") + "/ZyntraQuarrex.ini";
    Parts p;
    ASSERT_TRUE(SaveSettings(path, p.settings, p.sculpt, p.recents));
    // The bytes of a good save are kept to compare with the file after the failed one.
    const fixture::Bytes before = fixture::ReadFile(path);
    Parts changed = Changed();
    std::string error;
    {
        // 64 bytes is far less than the settings text needs, so the write fails partway. The block
        // ends the limit before the file is read again.
        test::FileSizeLimit full(64);
        EXPECT_FALSE(SaveSettings(path, changed.settings, changed.sculpt, changed.recents, &error));
    }
    EXPECT_FALSE(error.empty());
    // The first bytes of the new text could have fitted within the limit, so unchanged content
    // means that the old file was not overwritten in place.
    EXPECT_EQ(fixture::ReadFile(path), before);
}

// The separator is added when missing and not doubled when present. The track folder is built from
// the same base but carries no separator at its end.
TEST(SettingsFile, AppFolderAlwaysEndsWithASeparator) {
    DocumentState doc;
    SetAppFolders(doc, "/opt/zq");
    EXPECT_EQ(doc.AppFolder, "/opt/zq/");
    EXPECT_EQ(doc.TrackFolder, "/opt/zq/tracks");
    SetAppFolders(doc, "/opt/zq/");
    EXPECT_EQ(doc.AppFolder, "/opt/zq/");
}

}  // namespace
}  // namespace zq
