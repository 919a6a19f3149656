/*
 * Plays the user and the system for the editor under test. Message boxes and choosers note the
 * request first and then take the front answer of their own queue, falling back to a preset value
 * when it is empty; starting a process or opening a document is noted and answered by a fixed
 * flag. Answers must be queued before the editor asks, in the order of asking.
 */
#include "FakePlatform.h"

namespace zq::fixture {

namespace {

MessageResult Neutral(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            return MessageResult::Cancel;
        case MessageButtons::YesNo:
            return MessageResult::No;
        case MessageButtons::Ok:
            break;
    }
    return MessageResult::Ok;
}

// Leaves `out` alone when the queue is empty, so callers put their fallback in it beforehand.
template <typename T>
bool Pop(std::deque<T>& queue, T& out) {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

}  // namespace

MessageResult FakePlatform::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                                        MessageButtons buttons) {
    messages.push_back({text, title, icon, buttons, false, MessageResult::Ok});
    MessageResult answer = Neutral(buttons);
    Pop(messageAnswers, answer);
    return answer;
}

MessageResult FakePlatform::ShowMessageWithDefault(const std::string& text, const std::string& title, MessageIcon icon,
                                                   MessageButtons buttons, MessageResult defaultButton) {
    // ShowMessage has just added the record, so back() is this message, and one box stays one
    // record. The default button is only noted and does not affect the answer.
    const MessageResult answer = ShowMessage(text, title, icon, buttons);
    messages.back().hasDefault = true;
    messages.back().defaultButton = defaultButton;
    return answer;
}

std::string FakePlatform::ShowOpenDialog(const FileDialogOptions& options) {
    openDialogs.push_back(options);
    std::string path;
    Pop(openAnswers, path);
    return path;
}

std::string FakePlatform::ShowSaveDialog(const FileDialogOptions& options) {
    saveDialogs.push_back(options);
    std::string path;
    Pop(saveAnswers, path);
    return path;
}

std::string FakePlatform::ShowSaveDialogWithFilter(const FileDialogOptions& options, int& chosenFilter) {
    chosenFilter = 0;
    // Taken even when the save dialog is then cancelled, so the two queues advance together.
    Pop(saveFilterAnswers, chosenFilter);
    return ShowSaveDialog(options);
}

bool FakePlatform::ChooseColour(int32_t& colour) {
    colourOffers.push_back(colour);
    int32_t answer = -1;
    // A negative answer is used up like any other; in both cases of cancelling the caller's colour
    // stays as it was.
    if (!Pop(colourAnswers, answer) || answer < 0) return false;
    colour = answer;
    return true;
}

bool FakePlatform::DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    const auto it = pictures.find(bytes);
    if (it == pictures.end()) return false;
    out = it->second;
    return true;
}

bool FakePlatform::StartProcess(const std::string& program, const std::vector<std::string>& arguments) {
    processes.push_back({program, arguments});
    return processesStart;
}

bool FakePlatform::OpenDocument(const std::string& path) {
    documents.push_back(path);
    return documentsOpen;
}

}  // namespace zq::fixture
