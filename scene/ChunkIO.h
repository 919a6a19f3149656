#pragma once

// Big-endian primitives of the track and terrain files, in the names their
// layouts use, on the shared bounds-checked byte reader and writer: a read
// past the end marks the whole read failed, returns zeros and never touches
// memory outside the data.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/ByteIO.h"

namespace zq {

using FileBuffer = std::vector<uint8_t>;

class ChunkReader : public BigEndianReader {
public:
    ChunkReader(const uint8_t* data, std::size_t size) : BigEndianReader(data, size) {}
    explicit ChunkReader(const FileBuffer& buffer) : ChunkReader(buffer.data(), buffer.size()) {}

    uint8_t ReadByte() { return U8(); }
    bool ReadBoolean() { return U8() != 0; }  // any non-zero byte is true
    int32_t ReadLong() { return I32(); }
    float ReadSingle() { return F32(); }
    int32_t ReadColour();  // 24-bit value; the top byte is ignored
    std::string ReadChars(int32_t n);
    std::string ReadText();  // long length, then that many bytes; length <= 0 is empty
    std::string ReadTag();   // four characters, upper-cased
    // `n` singles in a row (the terrain's heights), all or nothing.
    bool ReadSingles(float* out, std::size_t n) { return ReadArray(out, n); }
};

class ChunkWriter {
public:
    explicit ChunkWriter(FileBuffer& buffer) : w_(buffer) {}

    void WriteByte(uint8_t value) { w_.U8(value); }
    void WriteBoolean(bool value) { w_.U8(value ? 0xFF : 0x00); }
    void WriteLong(int32_t value) { w_.I32(value); }
    void WriteSingle(float value) { w_.F32(value); }
    void WriteColour(int32_t value) { w_.I32(value & 0x00FFFFFF); }  // top byte always 0
    void WriteChars(const std::string& text) { w_.Bytes(text.data(), text.size()); }
    void WriteText(const std::string& text);  // length, then the characters
    void WriteTag(const std::string& tag);    // first four characters
    void WriteZeros(std::size_t n) { w_.Zeros(n); }
    void WriteSingles(const float* values, std::size_t n) { w_.WriteArray(values, n); }

    std::size_t Cursor() const { return w_.Cursor(); }

private:
    BigEndianWriter w_;
};

// Text length as the size rules count it (one byte per character).
inline int64_t TextSize(const std::string& s) { return static_cast<int64_t>(s.size()); }

}  // namespace zq
