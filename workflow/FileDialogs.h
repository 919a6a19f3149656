#pragma once

// The two wrappers every file choice in the editor goes through. They turn
// the editor's one-line filter texts ("Desc|pattern|Desc|pattern", ":" also
// separating) into a list of entries, fix the flags callers rely on and give
// the caller's fields back in one shape: the chosen path and its file name on
// success, empty fields on cancel. The dialog itself comes from Platform.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zq {

// The flag bits callers pass and get back (the values of the common dialogs
// of the platform the track files come from, so stored flags keep meaning).
enum FileDialogFlags : int32_t {
    DialogReadOnly = 0x1,
    DialogOverwritePrompt = 0x2,
    DialogHideReadOnly = 0x4,
    DialogEnableHook = 0x20,
    DialogEnableTemplate = 0x40,
    DialogEnableTemplateHandle = 0x80,
    DialogFileMustExist = 0x1000,
};

struct FileDialogFilterEntry {
    std::string description;  // "Texture Files (*.jpg;*.tga)"
    std::string pattern;      // "*.jpg;*.tga"
    bool operator==(const FileDialogFilterEntry&) const = default;
};

// "|" and ":" both separate; entries come in description/pattern pairs. A
// trailing description without a pattern is dropped.
std::vector<FileDialogFilterEntry> ParseDialogFilter(const std::string& filter);

// The same list with "|" as the only separator (the form Platform takes).
std::string NormalizedDialogFilter(const std::string& filter);

// One entry as a Qt name filter: the description without its own bracketed
// pattern list, then the patterns in brackets, space separated
// ("Texture Files (*.jpg *.tga)"), so Qt matches every pattern.
std::string QtNameFilter(const FileDialogFilterEntry& entry);
std::vector<std::string> QtNameFilters(const std::string& filter);

// The caller's fields: in/out as the names say.
struct FileDialogFields {
    std::string FileName;     // in: pre-fills the name box; out: the full chosen path
    std::string FileTitle;    // out: the chosen file's name
    bool ReadOnly = false;    // open dialog, in/out
    int32_t FilterIndex = 1;  // in/out, 1-based; -1 (open) or 0 (save) after a cancel
    int32_t Flags = 0;        // in: extra flags; out: the flags the dialog ran with, 0 after a cancel
};

struct OpenDialogRequest {
    bool FileMustExist = true;
    bool HideReadOnly = true;
    std::string Filter;
    std::string InitialFolder;  // empty: the system's default
    std::string Title;
    std::string DefaultExtension;
};

struct SaveDialogRequest {
    bool PromptOverwrite = true;
    std::string Filter;
    std::string InitialFolder;
    std::string Title;
    std::string DefaultExtension;
};

// The flags each dialog runs with: its own from the arguments, plus the
// caller's extras less hook and template flags.
int32_t OpenDialogFlags(const OpenDialogRequest& request, const FileDialogFields& fields);
int32_t SaveDialogFlags(const SaveDialogRequest& request, const FileDialogFields& fields);

// True when the user chose a file.
bool ShowOpenDialog(Platform& platform, const OpenDialogRequest& request, FileDialogFields& fields);
bool ShowSaveDialog(Platform& platform, const SaveDialogRequest& request, FileDialogFields& fields);

// Everything after the last "/" or "\".
std::string FileNamePart(const std::string& path);

}  // namespace zq
