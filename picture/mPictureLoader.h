#pragma once

// Pictures into the shared image: Targa files with our own reader, every other
// format through the platform's decoder; and the image's pixels out again as
// rows or as texture bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "picture/cDIBSection.h"

namespace zq {

enum LoadImageResult : int16_t {
    LoadImageOk = 0,
    LoadImageTooFewBits = -1,     // Targa below 24 bits per pixel
    LoadImageWrongType = -2,      // Targa type other than 2 or 10 (or no readable header)
    LoadImageCreateFailed = -3,   // the image could not be made (or the picture not decoded)
    LoadImageNoFile = -4,
    LoadImageFolder = -5,
};

// Fills `image` from a picture file; one of the codes above.
LoadImageResult LoadImageFile(const std::string& path, cDIBSection& image, Platform& platform);

// Why the picture at `path` did not load, as a sentence for the user, from
// the code LoadImageFile gave.
std::string LoadImageFailureText(const std::string& path, LoadImageResult code);

// The Targa reader on the file's bytes (types 2 and 10, 24 or 32 bits).
LoadImageResult ReadTarga(const std::vector<uint8_t>& file, cDIBSection& image);

bool CreateImage(cDIBSection& image, int32_t width, int32_t height);

// Height rows of 3 x width bytes, row 0 the bottom, pixels blue, green, red
// (the row padding left out).
void ImageToRows(const cDIBSection& image, std::vector<std::vector<uint8_t>>& rows);

// width x height x 3 bytes, rows from the bottom up, pixels blue, green, red.
void ImageToTextureBytes(const cDIBSection& image, std::vector<uint8_t>& bytes);

}  // namespace zq
