// The settings file: its exact text, reading it back, the remember flags,
// numbers under a comma locale, values outside their ranges, the folder it
// is read from and written to, and atomic saving.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "CommaLocale.h"
#include "DocsTestSupport.h"
#include "Fixture.h"
#include "scene/mINI.h"
#include "workflow/SettingsFile.h"

namespace zq {
namespace {

// One bundle of the three objects a settings file fills. Ref() hands them out together, and
// loading through it changes this object's own members, so a Parts has to outlive whatever Ref()
// returns.
struct Parts {
    Settings settings;
    SculptSettings sculpt;
    RecentFileList recents;
    SettingsParts Ref() { return SettingsParts{settings, sculpt, recents}; }
};

const char* const kDefaultText =
    ";ZyntraQuarrex v1.32\r\n\r\n"
    "\r\n[General]\r\n"
    "AskImportOverwrite=0\r\nAskLoadNoTerrain=0\r\nAskLoadTrackTerrain=0\r\n"
    "UseWaterTrans=True\r\nWaterTrans=0.75\r\nNoLights=False\r\n"
    "RmbrViews=True\r\nRmbrTools=True\r\nRmbrRecents=True\r\nRecoverySeconds=60\r\nUndoMemoryMB=256\r\n"
    "EnvelopeWidth=1.6\r\nEnvelopeHeight=2.2\r\n"
    "\r\n[Views]\r\n"
    "StayAbove=True\r\nViewTerrain=True\r\nViewWater=True\r\nViewSkybox=True\r\nViewTextures=True\r\n"
    "ViewTrack=True\r\nViewGuidelines=False\r\nViewSupports=True\r\nViewTrees=True\r\nClipTerrain=False\r\n"
    "ViewClearance=False\r\nClearanceThreshold=2.\r\nExactTerrain=False\r\nPointer=False\r\n"
    "\r\n[Tools]\r\n"
    "SculptTool=0\r\nSculptMode=0\r\nSculptSize=1\r\n"
    "ErodeProcess=1\r\nErodeDroplets=50000\r\nErodeIterations=50\r\nErodeTalus=35.\r\nErodeSeed=1\r\n"
    "ErodeInertia=0.1\r\nErodeCapacity=4.\r\nErodeErosionRate=0.1\r\nErodeDepositionRate=0.1\r\n"
    "ErodeEvaporation=0.02\r\nErodeRadius=3\r\nErodeLifetime=30\r\nErodeEffectArea=False\r\n"
    "FitMode=0\r\nFitHalfWidth=4.\r\nFitBankWidth=6.\r\nFitEffectArea=False\r\n"
    "GenMaxHeight=150\r\nGenSoften=True\r\nGenCutTrack=True\r\nGenErode=False\r\nGenWater=True\r\n"
    "GenWaterShift=100\r\nGenSeed=-1\r\n"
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
    "ClearanceCR=1.\r\nClearanceCG=0.\r\nClearanceCB=0.\r\nTunnelCR=0.\r\nTunnelCG=1.\r\nTunnelCB=1.\r\n"
    "\r\n[Recents]\r\n"
    "0RF=\r\n1RF=\r\n2RF=\r\n3RF=\r\n4RF=\r\n";

TEST(SettingsFile, DefaultsWriteEveryKeyInItsSectionAndOrder) {
    Parts p;
    EXPECT_EQ(SettingsText(p.settings, p.sculpt, p.recents), kDefaultText);
}

// The Pointer option is the last key of Views; a file from before it
// starts with the captured cursor.
TEST(SettingsFile, ThePointerOptionIsTheLastViewsKeyAndOffInOldFiles) {
    Parts p;
    p.settings.Pointer = true;
    const std::string text = SettingsText(p.settings, p.sculpt, p.recents);
    const std::size_t views = text.find("[Views]"), tools = text.find("[Tools]");
    ASSERT_NE(views, std::string::npos);
    EXPECT_EQ(text.substr(tools - 16, 16), "Pointer=True\r\n\r\n");
    Parts back;
    ApplySettingsText(text, back.Ref());
    EXPECT_TRUE(back.settings.Pointer);
    std::string before = text;
    before.erase(before.find("Pointer=True\r\n"), 14);
    Parts old;
    ApplySettingsText(before, old.Ref());
    EXPECT_FALSE(old.settings.Pointer);
}

TEST(SettingsFile, AFileFromBeforeTheClearanceOverlayKeepsItsDefaults) {
    std::string old = kDefaultText;
    // Each string includes its CRLF, so the whole line goes and no blank line stays behind. A key
    // no longer found in the default text would make erase() throw, because find() would return
    // npos.
    for (const char* key : {"ViewClearance=False\r\n", "ClearanceThreshold=2.\r\n", "ClearanceCR=1.\r\n",
                            "ClearanceCG=0.\r\n", "ClearanceCB=0.\r\n", "TunnelCR=0.\r\n", "TunnelCG=1.\r\n",
                            "TunnelCB=1.\r\n"})
        old.erase(old.find(key), std::strlen(key));
    // 14 is the length of "ViewTrees=True". Changing one ordinary flag proves the text was really
    // parsed, since otherwise untouched defaults would pass the checks below.
    old.replace(old.find("ViewTrees=True"), 14, "ViewTrees=False");
    Parts p;
    // Grey is neither the default nor zero, so the check below shows that a load without the
    // clearance keys puts the default colour back instead of keeping what was there. The numbered
    // colours behave differently: there a missing key reads as 0.
    p.settings.view.ClearanceColour = {0.5f, 0.5f, 0.5f};
    ApplySettingsText(old, p.Ref());
    const ViewOptions defaults;
    EXPECT_FALSE(p.settings.view.ViewTrees) << "the file was read";
    EXPECT_EQ(p.settings.view.ClearanceColour, defaults.ClearanceColour);
    EXPECT_EQ(p.settings.view.TunnelColour, defaults.TunnelColour);
    EXPECT_EQ(p.settings.view.ClearanceThreshold, 2.0f);
    EXPECT_FALSE(p.settings.view.ViewClearance);
    // A threshold no corridor could have is refused.
    std::string wild = kDefaultText;
    // 21 is the length of "ClearanceThreshold=2.", so the number is swapped and the line's CRLF
    // stays in place.
    wild.replace(wild.find("ClearanceThreshold=2."), 21, "ClearanceThreshold=1e9");
    ApplySettingsText(wild, p.Ref());
    EXPECT_EQ(p.settings.view.ClearanceThreshold, 2.0f);
}

// The terrain dialogs' last choices come at the end of the Tools section:
// written and read back whole; a file from before them, or with values no
// dialog control could hold, opens the dialogs with their defaults.
TEST(SettingsFile, TheDialogsLastChoicesReadBackAndOldFilesKeepTheDefaults) {
    Parts written;
    DialogMemory& m = written.settings.dialogs;
    m.Erode.Process = ErosionProcess::Thermal;
    m.Erode.Hydraulic.Droplets = 2000000;
    m.Erode.Thermal.Iterations = 12;
    m.Erode.Thermal.TalusDegrees = 22.5f;
    m.Erode.Hydraulic.Seed = 123456;
    m.Erode.Hydraulic.Inertia = 0.25f;
    m.Erode.Hydraulic.Capacity = 8.0f;
    m.Erode.Hydraulic.ErosionRate = 0.3f;
    m.Erode.Hydraulic.DepositionRate = 0.2f;
    m.Erode.Hydraulic.Evaporation = 0.05f;
    m.Erode.Hydraulic.Radius = 5;
    m.Erode.Hydraulic.Lifetime = 80;
    m.Erode.EffectAreaOnly = true;
    m.Fit.Mode = FitMode::Embank;
    m.Fit.HalfWidth = 2.5f;
    m.Fit.BankWidth = 12.0f;
    m.FitEffectArea = true;
    m.Generate = {60, false, false, true, false, 35, 4000000000};
    const std::string text = SettingsText(written.settings, written.sculpt, written.recents);
    const std::size_t tools = text.find("[Tools]");
    EXPECT_LT(text.find("SculptSize="), text.find("ErodeProcess="));
    EXPECT_LT(text.find("GenSeed=4000000000\r\n\r\n[Colors]"), text.find("[Colors]") + 1);
    EXPECT_GT(text.find("ErodeProcess="), tools);

    Parts read;
    ApplySettingsText(text, read.Ref());
    const DialogMemory& r = read.settings.dialogs;
    EXPECT_EQ(r.Erode.Process, ErosionProcess::Thermal);
    EXPECT_EQ(r.Erode.Hydraulic.Droplets, 2000000);
    EXPECT_EQ(r.Erode.Thermal.Iterations, 12);
    EXPECT_EQ(r.Erode.Thermal.TalusDegrees, 22.5f);
    EXPECT_EQ(r.Erode.Hydraulic.Seed, 123456u);
    EXPECT_EQ(r.Erode.Hydraulic.Inertia, 0.25f);
    EXPECT_EQ(r.Erode.Hydraulic.Capacity, 8.0f);
    EXPECT_EQ(r.Erode.Hydraulic.ErosionRate, 0.3f);
    EXPECT_EQ(r.Erode.Hydraulic.DepositionRate, 0.2f);
    EXPECT_EQ(r.Erode.Hydraulic.Evaporation, 0.05f);
    EXPECT_EQ(r.Erode.Hydraulic.Radius, 5);
    EXPECT_EQ(r.Erode.Hydraulic.Lifetime, 80);
    EXPECT_TRUE(r.Erode.EffectAreaOnly);
    EXPECT_EQ(r.Fit.Mode, FitMode::Embank);
    EXPECT_EQ(r.Fit.HalfWidth, 2.5f);
    EXPECT_EQ(r.Fit.BankWidth, 12.0f);
    EXPECT_TRUE(r.FitEffectArea);
    EXPECT_EQ(r.Generate.MaxHeight, 60);
    EXPECT_FALSE(r.Generate.Soften);
    EXPECT_FALSE(r.Generate.CutTrack);
    EXPECT_TRUE(r.Generate.Erode);
    EXPECT_FALSE(r.Generate.Water);
    EXPECT_EQ(r.Generate.WaterShift, 35);
    EXPECT_EQ(r.Generate.Seed, 4000000000);

    // Without the keys (a file from before them): the defaults.
    std::string old = text;
    old.erase(old.find("ErodeProcess="), old.find("\r\n\r\n[Colors]") + 2 - old.find("ErodeProcess="));
    Parts before;
    ApplySettingsText(old, before.Ref());
    const DialogMemory defaults;
    EXPECT_EQ(before.settings.dialogs.Erode.Hydraulic.Droplets, defaults.Erode.Hydraulic.Droplets);
    EXPECT_EQ(before.settings.dialogs.Fit.Mode, defaults.Fit.Mode);
    EXPECT_EQ(before.settings.dialogs.Generate.Seed, -1);
    EXPECT_EQ(before.sculpt.SculptSize, written.sculpt.SculptSize) << "the rest of the file was read";

    // Values no control could hold are refused, each on its own.
    for (const auto& [key, wild] :
         std::vector<std::pair<std::string, std::string>>{{"ErodeDroplets=2000000", "ErodeDroplets=0"},
                                                          {"ErodeTalus=22.5", "ErodeTalus=95"},
                                                          {"ErodeRadius=5", "ErodeRadius=x"},
                                                          {"FitHalfWidth=2.5", "FitHalfWidth=1e9"},
                                                          {"GenMaxHeight=60", "GenMaxHeight=5"},
                                                          {"GenSeed=4000000000", "GenSeed=4294967296"}}) {
        std::string bad = text;
        bad.replace(bad.find(key), key.size(), wild);
        Parts p;
        ApplySettingsText(bad, p.Ref());
        const DialogMemory& d = p.settings.dialogs;
        EXPECT_EQ(d.Erode.Hydraulic.Droplets, wild == "ErodeDroplets=0" ? defaults.Erode.Hydraulic.Droplets : 2000000);
        EXPECT_EQ(d.Erode.Thermal.TalusDegrees, wild == "ErodeTalus=95" ? defaults.Erode.Thermal.TalusDegrees : 22.5f);
        EXPECT_EQ(d.Erode.Hydraulic.Radius, wild == "ErodeRadius=x" ? defaults.Erode.Hydraulic.Radius : 5);
        EXPECT_EQ(d.Fit.HalfWidth, wild == "FitHalfWidth=1e9" ? defaults.Fit.HalfWidth : 2.5f);
        EXPECT_EQ(d.Generate.MaxHeight, wild == "GenMaxHeight=5" ? defaults.Generate.MaxHeight : 60);
        EXPECT_EQ(d.Generate.Seed, wild == "GenSeed=4294967296" ? -1 : 4000000000);
    }
}

// Every value away from its default.
Parts Changed() {
    Parts p;
    Settings& s = p.settings;
    s.AskImportOverwrite = AskSecondChoice;
    s.AskLoadNoTerrain = AskFirstChoice;
    s.AskLoadTrackTerrain = AskSecondChoice;
    s.view.UseWaterTrans = false;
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
    s.view.ViewClearance = true;
    s.view.ClearanceThreshold = 3.5f;
    s.view.ExactTerrain = true;
    s.view.ClearanceColour = {0.25f, 0.5f, 0.75f};
    s.view.TunnelColour = {0.125f, 1.0f, 0.0f};
    s.RecoverySeconds = 15;
    s.UndoMemoryMB = 12;
    for (std::size_t i = 0; i < kUserColorCount; ++i)
        s.colors[i] = {static_cast<float>(i) / 100.0f, 0.50196f, static_cast<float>(100 - 3 * i) / 100.0f};
    DeriveHalfColors(s.colors);
    p.sculpt = {7, SculptAbsolute, SculptCurve};
    AddRecentFile(p.recents, true, "/tracks/one.zytrack");
    AddRecentFile(p.recents, true, "/tracks/Two Words.ZYTRACK");
    return p;
}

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
    EXPECT_EQ(x.view.ViewClearance, y.view.ViewClearance);
    EXPECT_EQ(x.view.ExactTerrain, y.view.ExactTerrain);
    EXPECT_EQ(x.view.ClearanceThreshold, y.view.ClearanceThreshold);
    EXPECT_EQ(x.view.ClearanceColour, y.view.ClearanceColour);
    EXPECT_EQ(x.view.TunnelColour, y.view.TunnelColour);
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
    EXPECT_EQ(x.RecoverySeconds, y.RecoverySeconds);
    EXPECT_EQ(x.UndoMemoryMB, y.UndoMemoryMB);
    for (std::size_t i = 0; i < kEditorColorCount; ++i) EXPECT_EQ(x.colors[i], y.colors[i]) << "colour " << i;
    EXPECT_EQ(a.sculpt.SculptSize, b.sculpt.SculptSize);
    EXPECT_EQ(a.sculpt.SculptMode, b.sculpt.SculptMode);
    EXPECT_EQ(a.sculpt.SculptTool, b.sculpt.SculptTool);
    for (std::size_t i = 0; i < a.recents.size(); ++i) {
        EXPECT_EQ(a.recents[i].Path, b.recents[i].Path);
        EXPECT_EQ(a.recents[i].Name, b.recents[i].Name);
    }
}

TEST(SettingsFile, AWrittenFileReadsBackEveryValue) {
    const std::string path = fixture::TempDir("settings-roundtrip") + "/ZyntraQuarrex.ini";
    Parts written = Changed();
    ASSERT_TRUE(SaveSettings(path, written.settings, written.sculpt, written.recents));
    Parts read;
    LoadSettings(path, read.Ref());
    ExpectSame(written, read);
    // Only the path is stored in the file, so the name has to be rebuilt from it on reading:
    // folder removed, ".ZYTRACK" removed whatever its case, the space kept.
    EXPECT_EQ(read.recents[0].Name, "Two Words");
}

TEST(SettingsFile, NumbersUsePointUnderACommaLocale) {
    // Under such a locale the C library's own number functions would stop reading "0.75" at the
    // point and would write "0,75". The test covers both directions: parsing first, then the full
    // default text.
    fixture::CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale available";
    Parts p;
    // No section headers here, and the last line has no line end: keys are found without either.
    ApplySettingsText(";c\r\nUseWaterTrans=True\r\nWaterTrans=0.75\r\n5CR=0.25", p.Ref());
    EXPECT_FLOAT_EQ(p.settings.view.WaterTrans, 0.75f);
    EXPECT_FLOAT_EQ(p.settings.colors[5].r, 0.25f);
    Parts defaults;
    EXPECT_EQ(SettingsText(defaults.settings, defaults.sculpt, defaults.recents), kDefaultText);
}

TEST(SettingsFile, KeysAreFoundWhateverTheirCaseAndValuesAreTrimmed) {
    Parts p;
    // Mixes the case of the section name and the keys, puts blanks on both sides of values, and
    // ends the text in a blank instead of a line break, so the last value is trimmed as well.
    ApplySettingsText(
        ";c\r\n[general]\r\nuseWATERtrans=  false \r\nwatertrans=0.5  \r\nNOLIGHTS=  TRUE\r\n"
        "askloadtrackterrain= 2 ",
        p.Ref());
    EXPECT_FALSE(p.settings.view.UseWaterTrans);
    EXPECT_FLOAT_EQ(p.settings.view.WaterTrans, 0.5f);
    EXPECT_TRUE(p.settings.view.NoLights);
    EXPECT_EQ(p.settings.AskLoadTrackTerrain, 2);
}

TEST(SettingsFile, WithoutRememberingViewsTheyAreNotWrittenAndStartAtTheirDefaults) {
    const std::string path = fixture::TempDir("settings-noviews") + "/ZyntraQuarrex.ini";
    // Starting from changed values matters: a view or tool setting that leaked into the file would
    // read back as something other than the default.
    Parts written = Changed();
    written.settings.RmbrViews = false;
    written.settings.RmbrTools = false;
    written.settings.RmbrRecents = false;
    ASSERT_TRUE(SaveSettings(path, written.settings, written.sculpt, written.recents));
    std::string text;
    ASSERT_TRUE(IniLoad(path, text));
    // Looks for a key as well as the header of the gated sections, so a section whose header was
    // dropped but whose keys were still written is caught.
    for (const char* gone : {"[Views]", "ViewTerrain", "[Tools]", "SculptSize", "[Recents]", "0RF"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    Parts read;
    LoadSettings(path, read.Ref());
    EXPECT_FALSE(read.settings.RmbrViews);
    const ViewOptions defaults = Settings::DefaultViewOptions();
    EXPECT_EQ(read.settings.view.ViewTerrain, defaults.ViewTerrain);
    EXPECT_EQ(read.settings.view.ViewGuidelines, defaults.ViewGuidelines);
    EXPECT_EQ(read.settings.view.ClipTerrain, defaults.ClipTerrain);
    EXPECT_TRUE(read.settings.StayAbove);
    EXPECT_EQ(read.sculpt.SculptSize, 1);
    EXPECT_TRUE(read.recents[0].Path.empty());
    // What is not gated still comes back.
    EXPECT_TRUE(read.settings.view.NoLights);
    // Colours have no remember flag, so they are saved and restored even with the other three
    // sections left out.
    EXPECT_EQ(read.settings.colors[3], written.settings.colors[3]);
}

TEST(SettingsFile, MissingFileAndUnreadableValuesGiveDefaults) {
    // Begins with changed values so that the load has something to undo. A missing file must reset
    // everything, not leave the previous settings standing.
    Parts p = Changed();
    // With no file at all the colours take their defaults too. That differs from a text that is
    // present but lacks a colour key, where the colour reads as 0, as checked at the end of this
    // test.
    LoadSettings(fixture::TempDir("settings-missing") + "/none.ini", p.Ref());
    ExpectSame(p, Parts{});

    // Out-of-range choices would select options that do not exist.
    Parts q;
    ApplySettingsText(
        ";c\r\nAskImportOverwrite=7\r\nAskLoadNoTerrain=-1\r\nAskLoadTrackTerrain=1.6\r\n"
        "RmbrViews=maybe\r\nSculptTool=9\r\nSculptSize=99\r\nSculptMode=1\r\nNoLights=sure",
        q.Ref());
    EXPECT_EQ(q.settings.AskImportOverwrite, 0);
    EXPECT_EQ(q.settings.AskLoadNoTerrain, 0);
    // 1.6 becomes 2, so a fraction is not simply cut off. The range check then accepts 2 as a real
    // choice.
    EXPECT_EQ(q.settings.AskLoadTrackTerrain, 2);
    EXPECT_TRUE(q.settings.RmbrViews);  // not a boolean: left alone
    EXPECT_FALSE(q.settings.view.NoLights);
    EXPECT_EQ(q.sculpt.SculptTool, SculptSquare);
    EXPECT_EQ(q.sculpt.SculptSize, 1);
    EXPECT_EQ(q.sculpt.SculptMode, SculptAbsolute);
    // A missing colour key reads as 0, and 11..15 follow 0..4.
    EXPECT_EQ(q.settings.colors[0], (EditorColor{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(q.settings.colors[11], q.settings.colors[0]);
}

TEST(SettingsFile, HalfColoursAreDerivedFromTheFirstFive) {
    Parts p;
    ApplySettingsText(";c\r\n2CR=0.5\r\n2CG=1\r\n2CB=0.25", p.Ref());
    // Colour 11 + n is colour n with each channel halved: here n is 2, and {0.5, 1, 0.25} gives
    // {0.25, 0.5, 0.125}. These halves are exact in binary, so plain equality is enough.
    EXPECT_EQ(p.settings.colors[13], (EditorColor{0.25f, 0.5f, 0.125f}));
}

TEST(SettingsFile, AppFolderIsUsedWhenWritableElseTheUsersConfigFolder) {
    const std::string app = fixture::TempDir("settings-app");
    // The folder is passed with its trailing separator, and the result must not contain a doubled
    // one.
    EXPECT_EQ(SettingsFilePath(app + "/"), app + "/ZyntraQuarrex.ini");

    const std::string config = fixture::TempDir("settings-config");
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv() below, since the pointer from getenv() may no longer be valid once
    // the environment changes. Afterwards "previous" is only tested for null.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The folder does not exist, so it counts as not writable for root as well, and the answer
    // does not depend on who runs the test.
    const std::string fallback = SettingsFilePath("/no/such/installed/copy/");
    EXPECT_EQ(fallback, config + "/ZyntraQuarrex/ZyntraQuarrex.ini");
    // The folder is made on the first save.
    Parts p;
    // EXPECT and not ASSERT: a fatal failure would return at once and skip restoring
    // XDG_CONFIG_HOME, which later tests in the same process would then inherit.
    EXPECT_TRUE(SaveSettings(fallback, p.settings, p.sculpt, p.recents));
    EXPECT_TRUE(std::filesystem::exists(fallback));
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
    const fixture::Bytes before = fixture::ReadFile(path);
    Parts changed = Changed();
    Status saved;
    {
        test::FileSizeLimit full(64);
        saved = SaveSettings(path, changed.settings, changed.sculpt, changed.recents);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Message().empty());
    EXPECT_EQ(fixture::ReadFile(path), before);
}

TEST(SettingsFile, AppFolderAlwaysEndsWithASeparator) {
    DocumentState doc;
    SetAppFolders(doc, "/opt/zq");
    EXPECT_EQ(doc.AppFolder, "/opt/zq/");
    // Only AppFolder carries the trailing separator; TrackFolder is given without one.
    EXPECT_EQ(doc.TrackFolder, "/opt/zq/tracks");
    SetAppFolders(doc, "/opt/zq/");
    EXPECT_EQ(doc.AppFolder, "/opt/zq/");
}

// ---------------------------------------------------------------- ranges

double AskImport(const Parts& p) { return p.settings.AskImportOverwrite; }
double AskNoTerrain(const Parts& p) { return p.settings.AskLoadNoTerrain; }
double WaterTrans(const Parts& p) { return p.settings.view.WaterTrans; }
double TransportGreen(const Parts& p) { return p.settings.colors[ColorTransport].g; }
double BrakeRed(const Parts& p) { return p.settings.colors[ColorBrake].r; }
double SupportsBlue(const Parts& p) { return p.settings.colors[ColorSupports].b; }
double GroundRed(const Parts& p) { return p.settings.colors[ColorGround].r; }
double WaterBlue(const Parts& p) { return p.settings.colors[ColorWater].b; }
double Size(const Parts& p) { return p.sculpt.SculptSize; }
double Mode(const Parts& p) { return p.sculpt.SculptMode; }
double Tool(const Parts& p) { return p.sculpt.SculptTool; }
double Recovery(const Parts& p) { return p.settings.RecoverySeconds; }
double UndoMemory(const Parts& p) { return p.settings.UndoMemoryMB; }
double EnvelopeWidth(const Parts& p) { return p.settings.view.EnvelopeWidth; }
double EnvelopeHeight(const Parts& p) { return p.settings.view.EnvelopeHeight; }

// One line "key=text" put into a settings text, and what the setting must hold once it has been
// applied.
struct RangeRow {
    const char* key;
    const char* text;
    // Points to one of the small readers above. They all return double, so choices, counts and
    // colour channels fit the same column.
    double (*value)(const Parts&);
    double read;  // the value the setting holds afterwards
};

// A value a setting cannot mean takes its default; the last value that is
// still allowed is kept, so the checks do not cut into real choices.
const RangeRow kRanges[] = {
    {"AskImportOverwrite", "3", AskImport, 0},
    {"AskImportOverwrite", "-1", AskImport, 0},
    {"AskImportOverwrite", "2", AskImport, 2},
    {"AskLoadNoTerrain", "4000000000", AskNoTerrain, 0},
    {"WaterTrans", "1.5", WaterTrans, 0.75},
    {"WaterTrans", "-0.25", WaterTrans, 0.75},
    {"WaterTrans", "1e39", WaterTrans, 0.75},  // finite as a double, infinite as the stored float
    {"WaterTrans", "0.4", WaterTrans, 0.4},
    {"WaterTrans", "1", WaterTrans, 1.0},
    {"3CG", "2", TransportGreen, 1.0},
    {"4CR", "-0.5", BrakeRed, 1.0},
    {"5CB", "1e39", SupportsBlue, 0.75},
    {"10CB", "1.00001", WaterBlue, 0.5},
    {"9CR", "0.25", GroundRed, 0.25},
    {"SculptSize", "21", Size, 1},
    {"SculptSize", "-1", Size, 1},
    {"SculptSize", "20", Size, 20},
    {"SculptSize", "0", Size, 0},  // the "Tiny" preset
    {"SculptMode", "2", Mode, SculptRelational},
    {"SculptTool", "3", Tool, SculptSquare},
    {"SculptTool", "-1", Tool, SculptSquare},
    {"RecoverySeconds", "3601", Recovery, 60},
    {"EnvelopeWidth", "0", EnvelopeWidth, 1.6f},
    {"EnvelopeWidth", "21", EnvelopeWidth, 1.6f},
    {"EnvelopeWidth", "-2", EnvelopeWidth, 1.6f},
    {"EnvelopeWidth", "1e39", EnvelopeWidth, 1.6f},
    {"EnvelopeWidth", "2.5", EnvelopeWidth, 2.5f},
    {"EnvelopeHeight", "20", EnvelopeHeight, 20.0f},
    {"EnvelopeHeight", "0.05", EnvelopeHeight, 2.2f},
    {"EnvelopeHeight", "3.1", EnvelopeHeight, 3.1f},
    {"RecoverySeconds", "-1", Recovery, 60},
    {"RecoverySeconds", "1e9", Recovery, 60},
    {"RecoverySeconds", "soon", Recovery, 60},  // not a number: must not switch recovery off
    {"RecoverySeconds", "", Recovery, 60},
    {"RecoverySeconds", "0", Recovery, 0},
    {"RecoverySeconds", "3600", Recovery, 3600},
    {"RecoverySeconds", " 90 ", Recovery, 90},
    {"UndoMemoryMB", "0", UndoMemory, 0},  // just the twenty steps always kept
    {"UndoMemoryMB", "-5", UndoMemory, 256},
    {"UndoMemoryMB", "lots", UndoMemory, 256},
    {"UndoMemoryMB", "65537", UndoMemory, 256},
    {"UndoMemoryMB", "1024", UndoMemory, 1024},
};

TEST(SettingsFile, ValuesOutsideTheirRangeTakeTheDefault) {
    for (const RangeRow& row : kRanges) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.text);
        // A fresh object for each row, so a value accepted in one row cannot carry over into the
        // next.
        Parts p;
        // The two flags are written out as on so that the WaterTrans and Sculpt rows do not hang
        // on what those flags default to.
        ApplySettingsText(std::string(";c\r\nUseWaterTrans=True\r\nRmbrTools=True\r\n") + row.key + "=" + row.text,
                          p.Ref());
        // The expected number goes through float first because settings such as WaterTrans are
        // stored as float: 0.4 as a float, widened again, is not equal to the double 0.4. Whole
        // numbers in the table, such as 3600, pass through unchanged.
        EXPECT_EQ(row.value(p), static_cast<double>(static_cast<float>(row.read)));
    }
}

TEST(SettingsFile, ARecentFileThatCouldNotHaveBeenStoredIsDropped) {
    const std::string longest = "/" + std::string(kMaxRecentPathBytes - 1, 'a');
    const std::string text =
        ";c\r\nRmbrRecents=True\r\n0RF=/tracks/Kept.zytrack\r\n1RF=/tracks/tab\there.zytrack\r\n"
        "2RF=/" +
        std::string(kMaxRecentPathBytes, 'b') + "\r\n3RF=" + longest + "\r\n4RF=/tracks/bell\x07.zytrack\x7f";
    Parts p;
    ApplySettingsText(text, p.Ref());
    EXPECT_EQ(p.recents[0].Path, "/tracks/Kept.zytrack");
    EXPECT_EQ(p.recents[0].Name, "Kept");
    for (std::size_t slot : {1u, 2u, 4u}) {
        EXPECT_TRUE(p.recents[slot].Path.empty()) << "slot " << slot;
        EXPECT_TRUE(p.recents[slot].Name.empty()) << "slot " << slot;
    }
    EXPECT_EQ(p.recents[3].Path, longest);  // 4096 bytes is still a path
    // A NUL would cut the name the system opens short of the one shown.
    Parts nul;
    ApplySettingsText(std::string(";c\r\nRmbrRecents=True\r\n0RF=/tracks/victim.zytrack\0.png", 53), nul.Ref());
    EXPECT_TRUE(nul.recents[0].Path.empty());
}

// A line break in an opened file's name would otherwise write keys of its
// own into the settings file.
TEST(SettingsFile, APathWithALineBreakNeverEntersTheList) {
    Parts p;
    AddRecentFile(p.recents, true, "/tracks/One.zytrack");
    // An accepted path would go to slot 0 and push One.zytrack down, so finding that file still in
    // slot 0 with slot 1 empty shows that both bad paths were refused.
    AddRecentFile(p.recents, true, "/tracks/x\r\nRmbrViews=False\r\n.zytrack");
    AddRecentFile(p.recents, true, "/tracks/" + std::string(kMaxRecentPathBytes, 'c'));
    EXPECT_EQ(p.recents[0].Path, "/tracks/One.zytrack");
    EXPECT_TRUE(p.recents[1].Path.empty());
    // RmbrViews is on in these settings, so the text could contain "RmbrViews=False" only if the
    // path had carried it in.
    const std::string text = SettingsText(p.settings, p.sculpt, p.recents);
    EXPECT_EQ(text.find("RmbrViews=False"), std::string::npos);
}

// ---------------------------------------------------------------- RecoverySeconds

// New keys go at the end of their section: RecoverySeconds, UndoMemoryMB,
// then the train's envelope.
TEST(SettingsFile, RecoverySecondsUndoMemoryAndTheEnvelopeAreTheLastKeysOfGeneral) {
    Parts p = Changed();
    p.settings.RmbrViews = false;  // whatever section follows
    p.settings.view.EnvelopeWidth = 2.5f;
    p.settings.view.EnvelopeHeight = 3.25f;
    const std::string text = SettingsText(p.settings, p.sculpt, p.recents);
    const std::size_t general = text.find("[General]\r\n");
    ASSERT_NE(general, std::string::npos);
    const std::size_t next = text.find("\r\n[", general);
    ASSERT_NE(next, std::string::npos);
    const std::string section = text.substr(general, next - general);
    const std::string last =
        "\r\nRecoverySeconds=15\r\nUndoMemoryMB=12\r\nEnvelopeWidth=2.5\r\nEnvelopeHeight=3.25\r\n";
    ASSERT_GE(section.size(), last.size());
    EXPECT_EQ(section.substr(section.size() - last.size()), last);
    EXPECT_EQ(text.find("RecoverySeconds"), text.rfind("RecoverySeconds"));
}

TEST(SettingsFile, AFileWrittenBeforeRecoverySecondsReadsAsBeforeWithSixtySeconds) {
    const Parts written = Changed();
    std::string old = SettingsText(written.settings, written.sculpt, written.recents);
    const std::string line = "RecoverySeconds=15\r\n";
    const std::size_t at = old.find(line);
    ASSERT_NE(at, std::string::npos);
    // Takes the line end along with the key, leaving the text as it would be had the key never
    // been written.
    old.erase(at, line.size());

    const std::string path = fixture::TempDir("settings-old") + "/ZyntraQuarrex.ini";
    ASSERT_TRUE(IniSave(path, old));
    Parts read;
    LoadSettings(path, read.Ref());
    Parts expected = Changed();
    // The single value allowed to differ. Everything else in the older text must read exactly as
    // written, which ExpectSame then checks.
    expected.settings.RecoverySeconds = kDefaultRecoverySeconds;
    ExpectSame(expected, read);
    EXPECT_EQ(read.settings.RecoverySeconds, 60);
}

// ---------------------------------------------------------------- where the file lives

// Points the user's configuration folder somewhere for one test.
class ScopedConfigHome {
public:
    // Remembers the old value before replacing it. The copy into a string is needed because
    // setenv() may invalidate what getenv() returned.
    explicit ScopedConfigHome(const std::string& folder) {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        had_ = previous != nullptr;
        if (had_) previous_ = previous;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~ScopedConfigHome() {
        if (had_) {
            ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    // A copy would restore the variable a second time, possibly after another test had set it
    // anew.
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    // Kept apart from previous_ because an unset variable and one set to an empty string both
    // leave previous_ empty, yet must be restored differently.
    bool had_ = false;
    std::string previous_;
};

// For reading, None means that neither file was picked up. For writing it means neither file or
// both carry the marker; no row expects that, so either case fails.
enum class Where { None, App, User };

const char* WhereName(Where w) { return w == Where::App ? "app" : w == Where::User ? "user" : "none"; }

struct FallbackRow {
    bool appWritable;
    bool fileInApp;
    bool fileInUser;
    Where read;
    Where written;
};

// Covers all eight combinations of the three inputs. A writable application folder is used for
// both reading and writing, even when only the user has a file. Otherwise the user's file is
// always written, and it is read if it exists, with the application's file as second choice:
// {false, true, false} reads App and writes User.
const FallbackRow kFallback[] = {
    {true, false, false, Where::None, Where::App},   {true, true, false, Where::App, Where::App},
    {true, false, true, Where::None, Where::App},    {true, true, true, Where::App, Where::App},
    {false, false, false, Where::None, Where::User}, {false, true, false, Where::App, Where::User},
    {false, false, true, Where::User, Where::User},  {false, true, true, Where::User, Where::User},
};

// The writability answer is handed in: the tests run as root, for whom a
// folder of mode 0555 is still writable (access() and faccessat() with
// AT_EACCESS say so, and rightly, since root's save would succeed there). The
// folder is made read-only all the same, so that run as a user a save that
// went to the wrong place would fail outright. Which file was read shows in
// AskImportOverwrite (1 from the application folder, 2 from the user's);
// which was written, in the marker AskLoadNoTerrain=1.
TEST(SettingsFile, FallbackReadsAndWritesTheRightFile) {
    for (const FallbackRow& row : kFallback) {
        SCOPED_TRACE(std::string("app writable ") + (row.appWritable ? "yes" : "no") + ", file in app " +
                     (row.fileInApp ? "yes" : "no") + ", file in user folder " + (row.fileInUser ? "yes" : "no"));
        const std::string app = fixture::TempDir("settings-fallback-app");
        const std::string config = fixture::TempDir("settings-fallback-config");
        ScopedConfigHome home(config);
        const std::string appFile = app + "/" + kSettingsFileName;
        const std::string userFile = config + "/ZyntraQuarrex/" + kSettingsFileName;
        if (row.fileInApp) {
            ASSERT_TRUE(IniSave(appFile, ";c\r\nAskImportOverwrite=1"));
        }
        if (row.fileInUser) {
            std::filesystem::create_directories(config + "/ZyntraQuarrex");
            ASSERT_TRUE(IniSave(userFile, ";c\r\nAskImportOverwrite=2"));
        }
        if (!row.appWritable) {
            // Done after the file has been placed, since an ordinary user could not create it in a
            // folder of mode 0555.
            ASSERT_EQ(::chmod(app.c_str(), 0555), 0);
        }

        const SettingsLocation where = ChooseSettingsLocation(app, row.appWritable);
        Parts p;
        LoadSettings(where.read, p.Ref());
        // Without a file the setting stays at its default of 0, which maps to None.
        const Where read = p.settings.AskImportOverwrite == 1   ? Where::App
                           : p.settings.AskImportOverwrite == 2 ? Where::User
                                                                : Where::None;
        EXPECT_EQ(read, row.read) << "read " << WhereName(read);

        // The prepared files hold only AskImportOverwrite, so a marker found later can have come
        // only from the save below. It is set after the load, which would otherwise reset it.
        p.settings.AskLoadNoTerrain = AskFirstChoice;
        EXPECT_TRUE(SaveSettings(where.write, p.settings, p.sculpt, p.recents));
        std::string text;
        const bool app1 = IniLoad(appFile, text) && IniGetValue(text, "AskLoadNoTerrain") == "1";
        const bool user1 = IniLoad(userFile, text) && IniGetValue(text, "AskLoadNoTerrain") == "1";
        // Requires the marker in exactly one place, so a save that wrote to both folders does not
        // pass as correct.
        const Where written = app1 && !user1 ? Where::App : user1 && !app1 ? Where::User : Where::None;
        EXPECT_EQ(written, row.written) << "written " << WhereName(written);

        ::chmod(app.c_str(), 0755);
        // The mode is opened up again first, because an ordinary user cannot delete entries from a
        // folder of mode 0555.
        std::filesystem::remove_all(app);
        std::filesystem::remove_all(config);
    }
}

// What an attempt at the save's own steps gives: a new file in the folder
// (the temporary copy) and, when the settings file exists, opening it for
// writing.
bool CanReallyWrite(const std::string& folder) {
    const std::string probe = folder + "/probe";
    // O_EXCL makes the call fail if the probe already exists, so success means that a new file
    // really could be created in the folder.
    const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (made < 0) return false;
    ::close(made);
    ::unlink(probe.c_str());
    const std::string file = folder + "/" + kSettingsFileName;
    // With no settings file yet, being able to create one is all a save needs.
    if (::access(file.c_str(), F_OK) != 0) return true;
    // Opened without O_TRUNC, so the check leaves the file's contents alone.
    const int opened = ::open(file.c_str(), O_WRONLY);
    if (opened < 0) return false;
    ::close(opened);
    return true;
}

// Whoever runs the tests (root writes through modes 0555 and 0444, a user
// does not), the answer matches what the save would meet.
TEST(SettingsFile, TheWritabilityAnswerMatchesWhatASaveMeets) {
    const std::string base = fixture::TempDir("settings-writable");
    struct Case {
        const char* name;
        mode_t folderMode;
        bool file;
        // Used only when a file is placed; the two rows without one carry 0 here.
        mode_t fileMode;
    } cases[] = {
        {"open folder", 0755, false, 0},
        {"read-only folder", 0555, false, 0},
        {"read-only folder with a file", 0555, true, 0644},
        {"read-only file", 0755, true, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "/" + c.name;
        std::filesystem::create_directories(folder);
        if (c.file) {
            const std::string file = folder + "/" + kSettingsFileName;
            ASSERT_TRUE(IniSave(file, ";c"));
            ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        }
        // The folder's mode comes last, after the file is in place, because a user could not add
        // the file to a read-only folder.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const bool answer = AppSettingsWritable(folder);
        EXPECT_EQ(answer, CanReallyWrite(folder));
        // Ties the two functions together: the path lies in this folder exactly when the folder is
        // reported writable, and elsewhere when it is not.
        EXPECT_EQ(SettingsFilePath(folder) == folder + "/" + kSettingsFileName, answer);
        ::chmod(folder.c_str(), 0755);
    }
    EXPECT_FALSE(AppSettingsWritable(base + "/no such folder"));
    // A regular file in place of the folder: the path exists, but no settings file can be placed
    // under it.
    fixture::WriteFile(base + "/plain", {'x'});
    EXPECT_FALSE(AppSettingsWritable(base + "/plain"));
    std::filesystem::remove_all(base);
}

TEST(SettingsFile, ACopyWhoseFolderCannotBeWrittenUsesTheUsersFile) {
    const std::string config = fixture::TempDir("settings-installed-config");
    ScopedConfigHome home(config);
    // Nothing can be written under a regular file, not even by root.
    const std::string blocker = fixture::TempDir("settings-installed") + "/file";
    fixture::WriteFile(blocker, {'x'});
    const std::string app = blocker + "/copy";
    EXPECT_EQ(SettingsFilePath(app), config + "/ZyntraQuarrex/" + kSettingsFileName);
    // Neither place has a file at this point, and the read path still names the user's location,
    // the same one a save would use.
    EXPECT_EQ(SettingsReadPath(app), config + "/ZyntraQuarrex/" + kSettingsFileName);
}

// An installed copy's data folder stays the package's even when this process
// could write it (root, or a copy unpacked in the user's home): the user's
// file is written, and a file an administrator placed there is read until
// the user has one.
TEST(SettingsFile, AnInstalledCopysDataFolderIsReadButNeverWritten) {
    const std::string config = fixture::TempDir("settings-shared-config");
    ScopedConfigHome home(config);
    // The folder sits below a temporary directory, so it counts as installed by the later part of
    // its path, not by starting at the filesystem root.
    const std::string app = fixture::TempDir("settings-shared") + "/usr/share/zyntraquarrex/";
    std::filesystem::create_directories(app);
    const std::string user = config + "/ZyntraQuarrex/" + kSettingsFileName;
    // Without this the checks below could pass for the wrong reason: an unwritable folder leads to
    // the user's file anyway.
    ASSERT_TRUE(AppSettingsWritable(app));
    EXPECT_EQ(SettingsFilePath(app), user);
    EXPECT_EQ(SettingsReadPath(app), user);

    ASSERT_TRUE(IniSave(app + kSettingsFileName, ";placed"));
    // Reading and writing now part ways: the placed file is read because the user has none, while
    // a save still goes to the user's folder.
    EXPECT_EQ(SettingsReadPath(app), app + kSettingsFileName);
    EXPECT_EQ(SettingsFilePath(app), user);
    Parts p;
    ASSERT_TRUE(SaveSettings(user, p.settings, p.sculpt, p.recents));
    // The save created the user's file, and from then on it is read in preference to the placed
    // one.
    EXPECT_EQ(SettingsReadPath(app), user);
}

}  // namespace
}  // namespace zq
