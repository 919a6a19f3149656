/*
 * Stands in for the real platform so that logic runs in a test with nothing on screen. A test
 * queues replies in `answers`, runs the code, then reads `shown` for the message boxes in the
 * order they came up. Dialogs, decoding and process starts report failure and leave their output
 * arguments untouched.
 */
#pragma once

// A platform for logic tests: message boxes answer from a script and are
// recorded; dialogs are cancelled.

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zq::testing_support {

struct ShownMessage {
    std::string text;
    std::string title;
    MessageIcon icon;
    MessageButtons buttons;
};

class FakePlatform final : public Platform {
public:
    std::deque<MessageResult> answers;  // empty: Ok
    std::vector<ShownMessage> shown;

    MessageResult ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override {
        shown.push_back({text, title, icon, buttons});
        // front() on an empty deque is undefined behaviour, so a box beyond the end of the script
        // gets Ok.
        if (answers.empty()) return MessageResult::Ok;
        const MessageResult r = answers.front();
        answers.pop_front();
        return r;
    }
    std::string ShowOpenDialog(const FileDialogOptions&) override { return {}; }
    std::string ShowSaveDialog(const FileDialogOptions&) override { return {}; }
    bool ChooseColour(int32_t&) override { return false; }
    bool DecodePicture(const std::vector<uint8_t>&, DecodedPicture&) override { return false; }
    bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
    bool OpenDocument(const std::string&) override { return false; }
};

}  // namespace zq::testing_support
