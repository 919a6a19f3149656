#include "scene/ChunkIO.h"

#include <cstdint>
#include <cstring>

namespace zq {

const uint8_t* ChunkReader::Take(std::size_t n) {
    if (!ok_ || n > size_ - cursor_) {
        ok_ = false;
        return nullptr;
    }
    const uint8_t* p = data_ + cursor_;
    cursor_ += n;
    return p;
}

uint8_t ChunkReader::ReadByte() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
}

bool ChunkReader::ReadBoolean() { return ReadByte() != 0; }

int32_t ChunkReader::ReadLong() {
    const uint8_t* p = Take(4);
    if (!p) return 0;
    const uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return static_cast<int32_t>(v);
}

float ChunkReader::ReadSingle() {
    const uint32_t bits = static_cast<uint32_t>(ReadLong());
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool ChunkReader::ReadSingles(float* out, std::size_t n) {
    if (n > SIZE_MAX / 4) {
        ok_ = false;
        return false;
    }
    const uint8_t* p = Take(n * 4);
    if (!p) return false;
    // Written so the compiler turns it into a vector byte shuffle.
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, p + 4 * i, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(out + i, &bits, 4);
    }
    return true;
}

int32_t ChunkReader::ReadColour() { return ReadLong() & 0x00FFFFFF; }

std::string ChunkReader::ReadChars(int32_t n) {
    if (n <= 0) return {};
    const uint8_t* p = Take(static_cast<std::size_t>(n));
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

std::string ChunkReader::ReadText() { return ReadChars(ReadLong()); }

std::string ChunkReader::ReadTag() {
    std::string tag = ReadChars(4);
    for (char& c : tag)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tag;
}

void ChunkReader::Skip(int64_t n) {
    if (n < 0 || static_cast<uint64_t>(n) > Remaining()) {
        ok_ = false;
        return;
    }
    cursor_ += static_cast<std::size_t>(n);
}

bool ChunkReader::CanHold(int64_t count, int64_t minBytes) {
    if (!ok_) return false;
    if (count <= 0) return true;
    if (minBytes > 0 && count > static_cast<int64_t>(Remaining()) / minBytes) ok_ = false;
    return ok_;
}

void ChunkWriter::WriteLong(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    buf_.insert(buf_.end(), b, b + 4);
}

void ChunkWriter::WriteSingle(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteLong(static_cast<int32_t>(bits));
}

void ChunkWriter::WriteSingles(const float* values, std::size_t n) {
    const std::size_t at = buf_.size();
    buf_.resize(at + 4 * n);
    uint8_t* p = buf_.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, values + i, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(p + 4 * i, &bits, 4);
    }
}

void ChunkWriter::WriteColour(int32_t value) { WriteLong(value & 0x00FFFFFF); }

void ChunkWriter::WriteText(const std::string& text) {
    WriteLong(static_cast<int32_t>(text.size()));
    WriteChars(text);
}

void ChunkWriter::WriteTag(const std::string& tag) {
    std::string t = tag.substr(0, 4);
    t.resize(4, ' ');
    WriteChars(t);
}

}  // namespace zq
