#pragma once

// The platform interface on Qt: message boxes, the file and colour dialogs,
// starting a process and opening a document with the desktop's handler.

#include <QPointer>
#include <QWidget>

#include "platform/platform.h"

namespace zq {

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
    bool ChooseColour(int32_t& colour) override;
    bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) override;
    bool StartProcess(const std::string& program, const std::vector<std::string>& arguments) override;
    bool OpenDocument(const std::string& path) override;

private:
    QWidget* Owner() const;
    QPointer<QWidget> owner_;
};

}  // namespace zq
