#pragma once

// A platform that answers from a script and records every request, so tests
// can check the exact texts, titles, icons and buttons the editor shows and
// answer them Yes, No or Cancel. Unscripted requests get the neutral answer:
// Ok/Cancel for boxes (Cancel where offered, else No, else Ok), cancel for
// dialogs, failure for everything else. Pictures decode from a table of byte
// strings.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zq::fixture {

struct MessageShown {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool hasDefault = false;
    MessageResult defaultButton = MessageResult::Ok;
};

struct ProcessStarted {
    std::string program;
    std::vector<std::string> arguments;
};

class FakePlatform final : public Platform {
public:
    // The script.
    std::deque<MessageResult> messageAnswers;
    std::deque<std::string> openAnswers;  // "" cancels
    std::deque<std::string> saveAnswers;
    std::deque<int> saveFilterAnswers;  // the filter entry each save dialog reports (0 when none is scripted)
    std::deque<int32_t> colourAnswers;  // < 0 cancels
    std::map<std::vector<uint8_t>, DecodedPicture> pictures;  // what DecodePicture makes of which bytes
    bool processesStart = true;
    bool documentsOpen = true;

    // What was asked.
    std::vector<MessageShown> messages;
    std::vector<FileDialogOptions> openDialogs;
    std::vector<FileDialogOptions> saveDialogs;
    std::vector<int32_t> colourOffers;  // the colour each colour chooser opened with
    std::vector<ProcessStarted> processes;
    std::vector<std::string> documents;

    MessageResult ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    MessageResult ShowMessageWithDefault(const std::string& text, const std::string& title, MessageIcon icon,
                                         MessageButtons buttons, MessageResult defaultButton) override;
    std::string ShowOpenDialog(const FileDialogOptions& options) override;
    std::string ShowSaveDialog(const FileDialogOptions& options) override;
    std::string ShowSaveDialogWithFilter(const FileDialogOptions& options, int& chosenFilter) override;
    bool ChooseColour(int32_t& colour) override;
    bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) override;
    bool StartProcess(const std::string& program, const std::vector<std::string>& arguments) override;
    bool OpenDocument(const std::string& path) override;
};

}  // namespace zq::fixture
