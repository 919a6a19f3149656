// The file-dialog wrappers: filter lists, flags and what callers get back.
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "workflow/FileDialogs.h"

namespace zq {
namespace {

// Either separator splits the text, and entries are made from whole description and pattern pairs.
// A trailing pipe therefore adds no third entry, and a lone description such as "No pattern" gives
// none at all.
TEST(FileDialogFilter, PipesAndColonsSeparateDescriptionAndPatternPairs) {
    using E = FileDialogFilterEntry;
    struct Case {
        const char* filter;
        std::vector<E> entries;
    } cases[] = {
        {"Texture Files (*.jpg;*.tga)|*.jpg;*.tga", {E{"Texture Files (*.jpg;*.tga)", "*.jpg;*.tga"}}},
        {"Bitmaps (*.bmp)|*.bmp|Targa (*.tga)|*.tga", {E{"Bitmaps (*.bmp)", "*.bmp"}, E{"Targa (*.tga)", "*.tga"}}},
        {"Bitmaps (*.bmp):*.bmp:Targa (*.tga):*.tga|", {E{"Bitmaps (*.bmp)", "*.bmp"}, E{"Targa (*.tga)", "*.tga"}}},
        {"No pattern", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDialogFilter(c.filter), c.entries) << c.filter;
    // Normalizing turns the colons into pipes, so both spellings come out in one form.
    EXPECT_EQ(NormalizedDialogFilter("A (*.a):*.a|B (*.b)|*.b"), "A (*.a)|*.a|B (*.b)|*.b");
}

TEST(FileDialogFilter, QtNameFiltersListEveryPatternSoQtMatchesThemAll) {
    // The semicolons of the pattern become spaces inside the parentheses, and the pattern list
    // already written in the description must not show up a second time.
    EXPECT_EQ(QtNameFilters("Texture Files (*.jpg;*.tga)|*.jpg;*.tga"),
              (std::vector<std::string>{"Texture Files (*.jpg *.tga)"}));
    EXPECT_EQ(QtNameFilters("Zyntra Track Files (*.zytrack)|*.zytrack|All|*.*"),
              (std::vector<std::string>{"Zyntra Track Files (*.zytrack)", "All (*.*)"}));
}

TEST(FileDialogs, CancelEmptiesTheFieldsWithEachDialogsFilterIndex) {
    fixture::FakePlatform platform;
    // The fields start with stale values, so each check below proves that a cancel overwrote them.
    FileDialogFields open{"pre", "title", false, 2, DialogFileMustExist};
    EXPECT_FALSE(ShowOpenDialog(platform, OpenDialogRequest{}, open));
    EXPECT_EQ(open.FileName, "");
    EXPECT_EQ(open.FileTitle, "");
    // The two dialogs differ after a cancel: open sets the index to -1, save sets it to 0 further
    // down.
    EXPECT_EQ(open.FilterIndex, -1);
    EXPECT_EQ(open.Flags, 0);
    ASSERT_EQ(platform.openDialogs.size(), 1u);
    // The old FileName has to reach the platform as the starting file before the cancel clears it.
    EXPECT_EQ(platform.openDialogs[0].initialFile, "pre");

    FileDialogFields save{"pre", "title", false, 2, DialogOverwritePrompt};
    EXPECT_FALSE(ShowSaveDialog(platform, SaveDialogRequest{}, save));
    EXPECT_EQ(save.FileName, "");
    EXPECT_EQ(save.FilterIndex, 0);
    EXPECT_EQ(save.Flags, 0);
}

TEST(FileDialogs, AChoiceGivesPathNameAndTheFlagsWithoutHookOrTemplate) {
    fixture::FakePlatform platform;
    platform.openAnswers.push_back("/data/tracks/Loop.zytrack");
    OpenDialogRequest request;
    request.Title = "Open Track File...";
    request.Filter = "Zyntra Track Files (*.zytrack):*.zytrack";
    request.DefaultExtension = "zytrack";
    request.InitialFolder = "/data/tracks";
    request.FileMustExist = true;
    request.HideReadOnly = true;
    FileDialogFields fields;
    // 0x200000 stands in for an unrelated caller flag: it must survive, while the hook and
    // template bits are stripped.
    fields.Flags = DialogEnableHook | DialogEnableTemplate | DialogEnableTemplateHandle | 0x200000;
    ASSERT_TRUE(ShowOpenDialog(platform, request, fields));
    EXPECT_EQ(fields.FileName, "/data/tracks/Loop.zytrack");
    EXPECT_EQ(fields.FileTitle, "Loop.zytrack");
    EXPECT_EQ(fields.FilterIndex, 1);
    // The request's two booleans are added as flags to what is left of the caller's bits.
    EXPECT_EQ(fields.Flags, DialogFileMustExist | DialogHideReadOnly | 0x200000);
    const FileDialogOptions& o = platform.openDialogs.at(0);
    EXPECT_EQ(o.title, "Open Track File...");
    EXPECT_EQ(o.filter, "Zyntra Track Files (*.zytrack)|*.zytrack");
    EXPECT_EQ(o.initialFolder, "/data/tracks");
    EXPECT_TRUE(o.fileMustExist);

    SaveDialogRequest save;
    save.PromptOverwrite = false;
    FileDialogFields saveFields;
    // Hook is the sole bit passed in, so whatever remains afterwards was set by ShowSaveDialog
    // itself.
    saveFields.Flags = DialogEnableHook;
    platform.saveAnswers.push_back("/out/x.zytera");
    ASSERT_TRUE(ShowSaveDialog(platform, save, saveFields));
    EXPECT_EQ(saveFields.Flags, DialogHideReadOnly);  // always hidden; no prompt asked for
    EXPECT_FALSE(platform.saveDialogs.at(0).promptOverwrite);
}

}  // namespace
}  // namespace zq
