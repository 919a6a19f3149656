#pragma once

// Picture decoding with Qt's image readers (BMP, GIF, JPEG, PNG), which need
// no application object, and a platform for programs without windows (the
// command-line tool): pictures decode, every dialog answers "cancelled".
// This header has no Qt in it, so Qt-free code can hold the platform.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zq {

// False when Qt cannot decode the bytes.
bool DecodePictureWithQt(const std::vector<uint8_t>& bytes, DecodedPicture& out);

class HeadlessPlatform final : public Platform {
public:
    MessageResult ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    std::string ShowOpenDialog(const FileDialogOptions&) override { return {}; }
    std::string ShowSaveDialog(const FileDialogOptions&) override { return {}; }
    bool ChooseColour(int32_t&) override { return false; }
    bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture& out) override {
        return DecodePictureWithQt(bytes, out);
    }
    bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
    bool OpenDocument(const std::string&) override { return false; }
};

}  // namespace zq
