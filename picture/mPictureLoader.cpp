#include "picture/mPictureLoader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "scene/ByteIO.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

constexpr std::size_t kTargaHeader = 18;
// A run-length packet yields at most 128 pixels from 4 bytes (32 a byte): a
// header asking for far more than the bytes present could give is damaged and
// refused before anything of its size is allocated.
constexpr uint64_t kMaxPixelsPerByte = 64;
// The most pixels a picture may have (as the platform's decoder takes): a
// run-length file of a few megabytes can describe gigabytes of pixels.
constexpr uint64_t kMaxTargaPixels = uint64_t{1} << 26;

bool EndsWithTga(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == "tga";
}

// Run-length packets into 3-byte pixels. Stops at the end of the data or of
// the image, whichever comes first: pixels never decoded stay black.
void DecodeRunLength(const uint8_t* data, std::size_t size, std::size_t pixelBytes, std::vector<uint8_t>& out,
                     std::size_t pixels) {
    std::size_t in = 0;
    std::size_t done = 0;
    while (done < pixels && in < size) {
        const uint8_t h = data[in++];
        if (h < 128) {
            for (int i = 0; i <= h && done < pixels; ++i) {
                if (in + pixelBytes > size) return;
                std::memcpy(&out[done * 3], data + in, 3);
                in += pixelBytes;
                ++done;
            }
        } else {
            if (in + pixelBytes > size) return;
            const uint8_t* p = data + in;
            in += pixelBytes;
            for (int i = 0; i < h - 127 && done < pixels; ++i, ++done) std::memcpy(&out[done * 3], p, 3);
        }
    }
}

LoadImageResult DecodeTarga(const std::vector<uint8_t>& file, cDIBSection& image) {
    uint8_t header[kTargaHeader] = {};  // a shorter file reads as zeros
    if (!file.empty()) std::memcpy(header, file.data(), std::min(file.size(), kTargaHeader));
    const uint8_t type = header[2];
    const int32_t width = LittleEndian::Load<uint16_t>(header + 12);
    const int32_t height = LittleEndian::Load<uint16_t>(header + 14);
    const int32_t bits = header[16];
    if (bits < 24) return LoadImageTooFewBits;
    if (type != 2 && type != 10) return LoadImageWrongType;

    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bits / 8);
    const std::size_t present = file.size() > kTargaHeader ? file.size() - kTargaHeader : 0;
    if (pixels > kMaxPixelsPerByte * (present + 1) || pixels > kMaxTargaPixels) return LoadImageCreateFailed;
    // The pixel data is what follows the header (ID fields and colour maps
    // are not skipped). Run-length data of a picture that does not compress is
    // longer than the stored pixels would be, so packets are read from every
    // byte of the file rather than from a buffer of the stored size.
    static const uint8_t kNone = 0;
    const uint8_t* data = present ? file.data() + kTargaHeader : &kNone;
    const std::size_t size = std::min(present, pixels * bytesPerPixel + 1);

    std::vector<uint8_t> rgb(pixels * 3, 0);
    if (type == 10) {
        // 32-bit runs carry 4-byte pixels; the fourth byte is dropped.
        DecodeRunLength(data, present, bytesPerPixel == 4 ? 4 : 3, rgb, pixels);
    } else if (bytesPerPixel == 4) {
        for (std::size_t i = 0; i < pixels && 4 * i + 3 <= size; ++i) std::memcpy(&rgb[3 * i], data + 4 * i, 3);
    } else {
        const std::size_t n = std::min(size, rgb.size());
        if (n) std::memcpy(rgb.data(), data, n);  // a picture without pixels has no buffer
    }

    if (!image.Create(width, height)) return LoadImageCreateFailed;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(image.Row(r), rgb.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
    return LoadImageOk;
}

}  // namespace

// A picture the machine has no memory for is refused as one that cannot be
// made, never ends the program.
LoadImageResult ReadTarga(const std::vector<uint8_t>& file, cDIBSection& image) {
    try {
        return DecodeTarga(file, image);
    } catch (const std::bad_alloc&) {
        image.ClearUp();
        return LoadImageCreateFailed;
    }
}

namespace {

LoadImageResult LoadImage(const std::string& path, cDIBSection& image, Platform& platform) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return LoadImageFolder;
    if (!std::filesystem::is_regular_file(path, ec)) return LoadImageNoFile;
    if (!path.empty() && path.back() == '\\') return LoadImageFolder;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return LoadImageNoFile;
    if (EndsWithTga(path)) return ReadTarga(bytes, image);
    DecodedPicture picture;
    if (!platform.DecodePicture(bytes, picture) || !image.CreateFromPicture(picture)) return LoadImageCreateFailed;
    return LoadImageOk;
}

}  // namespace

LoadImageResult LoadImageFile(const std::string& path, cDIBSection& image, Platform& platform) {
    try {
        return LoadImage(path, image, platform);
    } catch (const std::bad_alloc&) {
        image.ClearUp();
        return LoadImageCreateFailed;
    }
}

std::string LoadImageFailureText(const std::string& path, LoadImageResult code) {
    switch (code) {
        case LoadImageOk:
            return {};
        case LoadImageFolder:
            return "It is a folder, not a picture file.";
        case LoadImageNoFile: {
            if (!FileExists(path)) return "The file does not exist.";
            std::vector<uint8_t> bytes;
            if (const Status read = ReadWholeFile(path, bytes); !read)
                return "The file cannot be read (" + read.Message() + ").";
            return "The file cannot be read.";
        }
        case LoadImageTooFewBits:
            return "It is a Targa picture with fewer than 24 bits per pixel.";
        case LoadImageWrongType:
            return "It is not a true-colour Targa picture.";
        case LoadImageCreateFailed:
            break;
    }
    return "The file does not appear to be a valid Picture file.";
}

bool CreateImage(cDIBSection& image, int32_t width, int32_t height) { return image.Create(width, height); }

void ImageToRows(const cDIBSection& image, std::vector<std::vector<uint8_t>>& rows) {
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.Width());
    rows.assign(static_cast<std::size_t>(image.Height()), {});
    for (int32_t r = 0; r < image.Height(); ++r) rows[static_cast<std::size_t>(r)].assign(image.Row(r), image.Row(r) + rowBytes);
}

void ImageToTextureBytes(const cDIBSection& image, std::vector<uint8_t>& bytes) {
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.Width());
    bytes.resize(rowBytes * static_cast<std::size_t>(image.Height()));
    for (int32_t r = 0; r < image.Height(); ++r)
        std::memcpy(bytes.data() + static_cast<std::size_t>(r) * rowBytes, image.Row(r), rowBytes);
}

}  // namespace zq
