/*
 * Turns a dialog request and the caller's fields into platform options, runs the dialog and writes
 * the outcome back into the same fields. Both dialog functions work out the flags first, build the
 * options through CommonOptions and end in Finish, which tells a choice from a cancel. The flags
 * are bookkeeping for the caller, since the platform is handed only the options. Filter texts are
 * split by ParseDialogFilter, then either rejoined for the platform or rewritten as Qt name
 * filters.
 */
#include "workflow/FileDialogs.h"

namespace zq {
namespace {

constexpr int32_t kDroppedFlags = DialogEnableHook | DialogEnableTemplate | DialogEnableTemplateHandle;

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The pre-filled name is cleared too, so a caller that needs it after a cancel must keep its own
// copy.
void Cancelled(FileDialogFields& fields, int32_t filterIndex) {
    fields.FileName.clear();
    fields.FileTitle.clear();
    fields.Flags = 0;
    fields.FilterIndex = filterIndex;
}

void Chosen(FileDialogFields& fields, const std::string& path, int32_t flags) {
    fields.FileName = path;
    fields.FileTitle = FileNamePart(path);
    fields.Flags = flags;
}

}  // namespace

std::vector<FileDialogFilterEntry> ParseDialogFilter(const std::string& filter) {
    std::vector<std::string> parts(1);
    for (char c : filter) {
        if (c == '|' || c == ':') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    std::vector<FileDialogFilterEntry> entries;
    // Steps by pairs and stops before an unpaired last part: "A|*.a|B" splits into three parts and
    // gives one entry.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) continue;  // a doubled separator at the end
        entries.push_back({parts[i], parts[i + 1]});
    }
    return entries;
}

std::string NormalizedDialogFilter(const std::string& filter) {
    std::string out;
    for (const FileDialogFilterEntry& e : ParseDialogFilter(filter)) {
        if (!out.empty()) out += '|';
        out += e.description + "|" + e.pattern;
    }
    return out;
}

std::string QtNameFilter(const FileDialogFilterEntry& entry) {
    std::string description = entry.description;
    // Only the last bracket group is cut, so "Maps (old) (*.bmp)" becomes "Maps (old)"; a bracket
    // that never closes stays in the text.
    const std::size_t open = description.rfind('(');
    if (open != std::string::npos && description.find(')', open) != std::string::npos) description.erase(open);
    description = Trimmed(description);

    std::string patterns;
    std::string current;
    // In "*.jpg; *.tga" both the semicolon and the space flush; the second finds nothing collected
    // and returns, so no double space gets in.
    auto flush = [&] {
        current = Trimmed(current);
        if (current.empty()) return;
        if (!patterns.empty()) patterns += ' ';
        patterns += current;
        current.clear();
    };
    for (char c : entry.pattern) {
        if (c == ';' || c == ' ') {
            flush();
        } else {
            current += c;
        }
    }
    // The last pattern has no separator after it to flush it.
    flush();
    if (description.empty()) description = patterns;
    return description + " (" + patterns + ")";
}

std::vector<std::string> QtNameFilters(const std::string& filter) {
    std::vector<std::string> out;
    for (const FileDialogFilterEntry& e : ParseDialogFilter(filter)) out.push_back(QtNameFilter(e));
    return out;
}

int32_t OpenDialogFlags(const OpenDialogRequest& request, const FileDialogFields& fields) {
    // Bits the request or ReadOnly decides are cleared first, so a stale one in the caller's flags
    // cannot survive. With Flags 0x1022, ReadOnly false and a default request, 0x2 is left, and
    // the result is 0x1006.
    int32_t flags = fields.Flags & ~(kDroppedFlags | DialogFileMustExist | DialogReadOnly | DialogHideReadOnly);
    if (request.FileMustExist) flags |= DialogFileMustExist;
    if (fields.ReadOnly) flags |= DialogReadOnly;
    if (request.HideReadOnly) flags |= DialogHideReadOnly;
    return flags;
}

int32_t SaveDialogFlags(const SaveDialogRequest& request, const FileDialogFields& fields) {
    // The read-only box is hidden whatever the caller passed; only the overwrite prompt follows
    // the request.
    int32_t flags = (fields.Flags & ~(kDroppedFlags | DialogOverwritePrompt)) | DialogHideReadOnly;
    if (request.PromptOverwrite) flags |= DialogOverwritePrompt;
    return flags;
}

namespace {

// What both dialogs take from their request and the caller's fields.
template <typename Request>
FileDialogOptions CommonOptions(const Request& request, const FileDialogFields& fields) {
    FileDialogOptions options;
    options.title = request.Title;
    options.filter = NormalizedDialogFilter(request.Filter);
    options.defaultExtension = request.DefaultExtension;
    options.initialFolder = request.InitialFolder;
    // Has to be read before Finish, which overwrites or clears FileName.
    options.initialFile = fields.FileName;
    return options;
}

// The caller's fields after the dialog: an empty choice is a cancel.
bool Finish(const std::string& chosen, FileDialogFields& fields, int32_t flags, int32_t cancelResult) {
    if (chosen.empty()) {
        Cancelled(fields, cancelResult);
        return false;
    }
    Chosen(fields, chosen, flags);
    return true;
}

}  // namespace

bool ShowOpenDialog(Platform& platform, const OpenDialogRequest& request, FileDialogFields& fields) {
    const int32_t flags = OpenDialogFlags(request, fields);
    FileDialogOptions options = CommonOptions(request, fields);
    options.fileMustExist = request.FileMustExist;
    return Finish(platform.ShowOpenDialog(options), fields, flags, -1);
}

bool ShowSaveDialog(Platform& platform, const SaveDialogRequest& request, FileDialogFields& fields) {
    const int32_t flags = SaveDialogFlags(request, fields);
    FileDialogOptions options = CommonOptions(request, fields);
    options.promptOverwrite = request.PromptOverwrite;
    return Finish(platform.ShowSaveDialog(options), fields, flags, 0);
}

std::string FileNamePart(const std::string& path) {
    // Both slashes count on every platform; a path ending in one gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace zq
