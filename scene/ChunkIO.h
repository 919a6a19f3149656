#pragma once

// Big-endian primitives of the track and terrain files. Reading goes through
// one bounds-checked reader: a read past the end marks the whole read failed,
// returns zeros and never touches memory outside the data.

#include <cstdint>
#include <string>
#include <vector>

namespace zq {

using FileBuffer = std::vector<uint8_t>;

class ChunkReader {
public:
    ChunkReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ChunkReader(const FileBuffer& buffer) : ChunkReader(buffer.data(), buffer.size()) {}

    uint8_t ReadByte();
    bool ReadBoolean();  // any non-zero byte is true
    int32_t ReadLong();
    float ReadSingle();
    int32_t ReadColour();  // 24-bit value; the top byte is ignored
    std::string ReadChars(int32_t n);
    std::string ReadText();  // long length, then that many bytes; length <= 0 is empty
    std::string ReadTag();   // four characters, upper-cased
    void Skip(int64_t n);    // a negative or overlong skip fails the read
    // `n` singles in a row (the terrain's heights), all or nothing.
    bool ReadSingles(float* out, std::size_t n);

    // Refuses (fails the read) when `count` items of at least `minBytes` each
    // cannot fit in what is left; call before allocating a list.
    bool CanHold(int64_t count, int64_t minBytes);

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    std::size_t Cursor() const { return cursor_; }
    std::size_t Remaining() const { return ok_ ? size_ - cursor_ : 0; }

private:
    const uint8_t* Take(std::size_t n);

    const uint8_t* data_;
    std::size_t size_;
    std::size_t cursor_ = 0;
    bool ok_ = true;
};

class ChunkWriter {
public:
    explicit ChunkWriter(FileBuffer& buffer) : buf_(buffer) {}

    void WriteByte(uint8_t value) { buf_.push_back(value); }
    void WriteBoolean(bool value) { buf_.push_back(value ? 0xFF : 0x00); }
    void WriteLong(int32_t value);
    void WriteSingle(float value);
    void WriteColour(int32_t value);  // top byte always 0
    void WriteChars(const std::string& text) { buf_.insert(buf_.end(), text.begin(), text.end()); }
    void WriteText(const std::string& text);  // length, then the characters
    void WriteTag(const std::string& tag);    // first four characters
    void WriteZeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }
    void WriteSingles(const float* values, std::size_t n);

    std::size_t Cursor() const { return buf_.size(); }

private:
    FileBuffer& buf_;
};

// Text length as the size rules count it (one byte per character).
inline int64_t TextSize(const std::string& s) { return static_cast<int64_t>(s.size()); }

}  // namespace zq
