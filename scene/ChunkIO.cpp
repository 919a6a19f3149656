/*
 * Converts the colours, texts and four-character tags of chunk data on top of the byte reader and
 * writer.
 */
#include "scene/ChunkIO.h"

#include <cstdint>

namespace zq {

int32_t ChunkReader::ReadColour() { return ReadLong() & 0x00FFFFFF; }

std::string ChunkReader::ReadChars(int32_t n) {
    // Tested before the cast, which would turn a negative length into a huge size.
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

void ChunkWriter::WriteText(const std::string& text) {
    WriteLong(static_cast<int32_t>(text.size()));
    WriteChars(text);
}

void ChunkWriter::WriteTag(const std::string& tag) {
    std::string t = tag.substr(0, 4);
    // Pads with spaces: "AB" is written as "AB" plus two spaces, "TRACK" as "TRAC".
    t.resize(4, ' ');
    WriteChars(t);
}

}  // namespace zq
