#pragma once

// The platform interface on Qt: message boxes, the file and colour dialogs,
// starting a process and opening a document with the desktop's handler.

#include <QPointer>
#include <QWidget>

#include "platform/platform.h"

namespace zq {

// The colour chooser's 16 custom colours start as the system colours 0..15,
// the first time it opens in a run; the chooser keeps the user's custom
// colours from then on.
void FillCustomColoursOnce();

class QtPlatform final : public Platform {
public:
    // Dialogs are owned by `owner` when it is set (the main window).
    void SetOwner(QWidget* owner) { owner_ = owner; }

    MessageResult ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    MessageResult ShowMessageWithDefault(const std::string& text, const std::string& title, MessageIcon icon,
                                         MessageButtons buttons, MessageResult defaultButton) override;
    MessageResult ShowMessageWithDetails(const std::string& text, const std::string& details, const std::string& title,
                                         MessageIcon icon, MessageButtons buttons) override;
    SaveChoice AskSaveChanges(const std::string& question, const std::string& details,
                              const std::string& title) override;
    std::string ShowOpenDialog(const FileDialogOptions& options) override;
    std::string ShowSaveDialog(const FileDialogOptions& options) override;
    std::string ShowSaveDialogWithFilter(const FileDialogOptions& options, int& chosenFilter) override;
    bool ChooseColour(int32_t& colour) override;
    bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) override;
    bool StartProcess(const std::string& program, const std::vector<std::string>& arguments) override;
    bool OpenDocument(const std::string& path) override;
    // On X11 and Wayland desktops through the opener program (xdg-open),
    // whose exit status is the answer; one still running after the grace
    // time has started a browser that keeps it waiting, and counts as opened.
    void OpenDocumentThen(const std::string& path, std::function<void(bool opened)> done) override;
    // The opener program and its grace time (tests put stand-ins here); an
    // empty program uses Qt's own opener, whose answer is all there is.
    void SetDocumentOpener(const std::string& program, int graceMs) {
        opener_ = program;
        openerGraceMs_ = graceMs;
    }
    // The handle is a QWidget*.
    void* DialogOwner() const override { return dialogOwner_.data(); }
    void SetDialogOwner(void* window) override { dialogOwner_ = static_cast<QWidget*>(window); }
    // The work on a thread of its own; a modal progress box (after a short
    // while, busy until the work tells its share) whose Cancel asks it to stop.
    bool RunLongWork(const std::string& label, const LongWork& work) override;

private:
    QWidget* Owner() const;
    QPointer<QWidget> owner_;
    QPointer<QWidget> dialogOwner_;  // set while a dialog asks from inside itself
    std::string opener_ = DefaultDocumentOpener();
    int openerGraceMs_ = 8000;
    static std::string DefaultDocumentOpener();
};

}  // namespace zq
