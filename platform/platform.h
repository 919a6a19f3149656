#pragma once

// What the editor asks of the operating system, as small interfaces the
// logic calls: message boxes, file and colour dialogs, picture decoding,
// starting a process, opening a document. platform/qt implements them with
// Qt; tests use a fake that answers from a script.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zq {

enum class MessageIcon { None, Information, Exclamation, Question, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };
enum class SaveChoice { Save, Discard, Cancel };

struct FileDialogOptions {
    std::string title;
    std::string filter;            // "Zyntra Track Files (*.zytrack)|*.zytrack" (pairs split by '|')
    std::string defaultExtension;  // "zytrack"
    std::string initialFolder;
    std::string initialFile;
    bool fileMustExist = false;
    bool promptOverwrite = false;
};

// A decoded picture: 8-bit RGB, top row first, no padding.
struct DecodedPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual MessageResult ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                                      MessageButtons buttons) = 0;

    // The same with `defaultButton` taking Enter (the plain form makes the
    // first button the default).
    virtual MessageResult ShowMessageWithDefault(const std::string& text, const std::string& title, MessageIcon icon,
                                                 MessageButtons buttons, MessageResult defaultButton) {
        (void)defaultButton;
        return ShowMessage(text, title, icon, buttons);
    }

    // The same with a second, smaller text below the first (the details of
    // a failure, say).
    virtual MessageResult ShowMessageWithDetails(const std::string& text, const std::string& details,
                                                 const std::string& title, MessageIcon icon, MessageButtons buttons) {
        return ShowMessage(details.empty() ? text : text + "\n" + details, title, icon, buttons);
    }

    // The question before unsaved changes would be lost: Save (the default),
    // Discard or Cancel (also Escape).
    virtual SaveChoice AskSaveChanges(const std::string& question, const std::string& details,
                                      const std::string& title) {
        switch (ShowMessageWithDefault(question + "\n" + details, title, MessageIcon::Exclamation,
                                       MessageButtons::YesNoCancel, MessageResult::Yes)) {
            case MessageResult::Yes:
                return SaveChoice::Save;
            case MessageResult::No:
                return SaveChoice::Discard;
            default:
                return SaveChoice::Cancel;
        }
    }

    // Empty result: the user cancelled.
    virtual std::string ShowOpenDialog(const FileDialogOptions& options) = 0;
    virtual std::string ShowSaveDialog(const FileDialogOptions& options) = 0;
    // The same, telling which entry of the filter (0 = the first) was chosen
    // when the dialog closed, so a name typed without an extension can take
    // the chosen format's.
    virtual std::string ShowSaveDialogWithFilter(const FileDialogOptions& options, int& chosenFilter) {
        chosenFilter = 0;
        return ShowSaveDialog(options);
    }

    // The system colour chooser, starting from `colour` (0xRRGGBB); false when cancelled.
    virtual bool ChooseColour(int32_t& colour) = 0;

    // BMP, GIF, JPEG and PNG bytes; false when they cannot be decoded.
    virtual bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) = 0;

    // Starts `program` with `arguments` passed as they are (no shell); no waiting.
    virtual bool StartProcess(const std::string& program, const std::vector<std::string>& arguments) = 0;

    // Opens a document with the desktop's default handler.
    virtual bool OpenDocument(const std::string& path) = 0;

    // The same, telling `done` (once, perhaps later, on this thread) whether
    // the handler really opened it: where the desktop's opener is a program
    // that may start and then find no browser, its exit status says so.
    virtual void OpenDocumentThen(const std::string& path, std::function<void(bool opened)> done) {
        const bool opened = OpenDocument(path);
        if (done) done(opened);
    }

    // The window the boxes and dialogs above belong to while a dialog of the
    // editor's asks from inside itself: a handle only the platform reads (a
    // QWidget* on Qt); null leaves them with the main window.
    virtual void* DialogOwner() const { return nullptr; }
    virtual void SetDialogOwner(void* window) { (void)window; }

    // Work that may take long (reading a large file): run off the window's
    // thread while a progress box with "Cancel" shows `label`. The work is
    // given a function to call now and then with the share done (0..1, or
    // below 0 when unknown) that answers false once the user has cancelled;
    // it should then stop soon. Returns when the work has ended: false when
    // cancelled. Without windows the work runs here, to its end.
    using LongWork = std::function<void(const std::function<bool(double share)>& keepGoing)>;
    virtual bool RunLongWork(const std::string& label, const LongWork& work) {
        (void)label;
        work([](double) { return true; });
        return true;
    }
};

// While it lives, the boxes and dialogs `platform` opens belong to `window`
// (the dialog that asks); the owner before comes back when it ends, so
// scopes nest.
class OwnedDialogs {
public:
    OwnedDialogs(Platform& platform, void* window) : platform_(platform), before_(platform.DialogOwner()) {
        platform_.SetDialogOwner(window);
    }
    ~OwnedDialogs() { platform_.SetDialogOwner(before_); }
    OwnedDialogs(const OwnedDialogs&) = delete;
    OwnedDialogs& operator=(const OwnedDialogs&) = delete;

private:
    Platform& platform_;
    void* before_;
};

}  // namespace zq
