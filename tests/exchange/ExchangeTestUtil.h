/*
 * Finds external programs and writes or reads little-endian numbers for the exchange tests.
 * LeBytes collects bytes through calls that can be chained, while Le16 and Le32 read values back
 * at a given offset, whatever the byte order of the machine.
 */
#pragma once

// Helpers shared by the exchange tests: external tools, little-endian bytes.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zq::testutil {

// The full path of an installed program, "" when it is not installed.
inline std::string FindTool(const std::string& name) {
    // The first folder that holds an executable of this name wins.
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string p = dir + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

struct LeBytes {
    std::vector<uint8_t> b;
    LeBytes& chars(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    LeBytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, so 0x4D3D is stored as 3D 4D.
    LeBytes& u16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    LeBytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    LeBytes& u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        return u16(static_cast<uint16_t>(v >> 16));
    }
    // Copies the bit pattern without converting the value: 1.0f becomes 00 00 80 3F.
    LeBytes& f32(float f) {
        uint32_t u;
        __builtin_memcpy(&u, &f, 4);
        return u32(u);
    }
};

// at() throws when the offset is past the end, so a truncated file fails the test instead of
// giving stray values.
inline uint16_t Le16(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}

}  // namespace zq::testutil
