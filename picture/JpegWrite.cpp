#include "picture/JpegWrite.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace zq {
namespace {

constexpr int32_t kLargestSide = 65500;  // JPEG_MAX_DIMENSION

// The manager has to stay the first member: libjpeg knows only its address, and Failed casts that
// address back to the whole Failure.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Failed(j_common_ptr info) {
    auto* f = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, f->message);
    std::longjmp(f->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// Runs libjpeg over the rows into a buffer it allocates (`out`, freed by the
// caller). Nothing with a destructor lives between setjmp and a failure's
// longjmp back to it.
bool Encode(int32_t width, int32_t height, const uint8_t* rgb, int quality, unsigned char** out,
            unsigned long* size, Failure& f) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&f.manager);
    f.manager.error_exit = Failed;
    f.manager.emit_message = Quiet;
    // Armed before jpeg_create_compress, since that call can already fail and jump here.
    if (setjmp(f.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg advances next_scanline itself as rows are written. With a width of 2 the stride
        // is 6, so row 1 starts at byte 6.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);  // libjpeg only reads
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> EncodeJpeg(int32_t width, int32_t height, std::span<const uint8_t> rgb, int quality) {
    auto fail = [](std::string reason) { return Status::FileFailure(std::move(reason)); };
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        return fail("a JPEG picture is 1 to 65500 pixels on each side");
    if (rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        return fail("the pixels do not fill the picture");
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Failure f{};
    const bool ok = Encode(width, height, rgb.data(), quality, &buffer, &size, f);
    std::vector<uint8_t> jpeg;
    if (ok && buffer) jpeg.assign(buffer, buffer + size);
    std::free(buffer);
    if (!ok) return fail(std::string("JPEG encoding failed: ") + f.message);
    return jpeg;
}

}  // namespace zq
