#pragma once

// A platform for render tests: pictures decode from a table of byte strings,
// the colour chooser answers with a preset colour, everything else refuses.

#include <map>

#include "platform/platform.h"

namespace zq::test {

struct FakePlatform : Platform {
    std::map<std::vector<uint8_t>, DecodedPicture> pictures;
    bool colourAccepted = true;
    int32_t chosenRgb = 0;
    int32_t offeredRgb = -1;

    MessageResult ShowMessage(const std::string&, const std::string&, MessageIcon, MessageButtons) override {
        return MessageResult::Cancel;
    }
    std::string ShowOpenDialog(const FileDialogOptions&) override { return {}; }
    std::string ShowSaveDialog(const FileDialogOptions&) override { return {}; }
    bool ChooseColour(int32_t& colour) override {
        offeredRgb = colour;
        if (!colourAccepted) return false;
        colour = chosenRgb;
        return true;
    }
    bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) override {
        auto it = pictures.find(bytes);
        if (it == pictures.end()) return false;
        out = it->second;
        return true;
    }
    bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
    bool OpenDocument(const std::string&) override { return false; }
};

}  // namespace zq::test
