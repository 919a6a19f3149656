/*
 * Builds 3DS chunk trees for use as test input and reads 3DS bytes back into plain lists of
 * materials and objects. C3 puts a tree together from the leaves up, so a parent's length comes
 * from the finished bytes of its children. Walk3DS goes the other way, from the outer chunk
 * inwards, checking that every length it follows fits inside its parent. Its ok flag is set only
 * at the very end, so a result with ok false may be partly filled.
 */
#pragma once

// 3DS chunk trees for the tests: built generically (id, own bytes, children,
// length measured) and walked back from bytes, independent of the writer.

#include <cstdint>
#include <string>
#include <vector>

#include "ExchangeTestUtil.h"

namespace zq::testutil {

struct C3 {
    uint16_t id = 0;
    std::vector<uint8_t> own;
    std::vector<C3> children;

    // The length counts the 6 header bytes as well: a chunk with 2 bytes of its own and no
    // children gets 8. Own bytes come before the children.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> body = own;
        for (const C3& c : children) {
            const std::vector<uint8_t> b = c.Bytes();
            body.insert(body.end(), b.begin(), b.end());
        }
        LeBytes o;
        o.u16(id).u32(static_cast<uint32_t>(body.size() + 6));
        o.b.insert(o.b.end(), body.begin(), body.end());
        return o.b;
    }
};

// One mesh object as read back from a file.
struct Read3DSObject {
    std::string name;
    // uvs stays at -1 when the object has no list of texture coordinates, which keeps that case
    // apart from an empty list.
    int vertices = 0, uvs = -1, faces = 0;
    std::string material;
    std::vector<float> xyz;  // the vertex list as stored
    std::vector<float> uv;
};

struct Read3DS {
    bool ok = false;
    int materials = 0;
    std::vector<uint32_t> materialLengths;
    std::vector<Read3DSObject> objects;
};

inline float LeF32(const std::vector<uint8_t>& b, std::size_t at) {
    const uint32_t u = Le32(b, at);
    float f;
    __builtin_memcpy(&f, &u, 4);
    return f;
}

// Walks main -> editor -> materials and objects; every length must add up.
inline Read3DS Walk3DS(const std::vector<uint8_t>& b) {
    Read3DS r;
    // The outermost chunk must span the file exactly, so missing or extra bytes at the end are
    // rejected here.
    if (b.size() < 6 || Le16(b, 0) != 0x4D4D || Le32(b, 2) != b.size()) return r;
    std::size_t at = 6;
    bool sawEditor = false;
    while (at < b.size()) {
        const uint16_t id = Le16(b, at);
        const uint32_t len = Le32(b, at + 2);
        // A length below 6 could not even cover the header, and 0 would keep the loop on the same
        // spot for ever.
        if (len < 6 || at + len > b.size()) return r;
        if (id == 0x3D3D) {
            sawEditor = true;
            std::size_t e = at + 6;
            while (e < at + len) {
                const uint16_t cid = Le16(b, e);
                const uint32_t clen = Le32(b, e + 2);
                if (clen < 6 || e + clen > at + len) return r;
                if (cid == 0xAFFF) {
                    ++r.materials;
                    r.materialLengths.push_back(clen);
                }
                if (cid == 0x4000) {
                    Read3DSObject o;
                    // The object's name follows the header directly and ends with a zero byte.
                    // at() throws if the bytes run out before that.
                    std::size_t p = e + 6;
                    while (b.at(p)) o.name += static_cast<char>(b[p++]);
                    ++p;
                    // The mesh chunk must come straight after the name and fill the rest of the
                    // object.
                    if (Le16(b, p) != 0x4100 || p + Le32(b, p + 2) != e + clen) return r;
                    std::size_t m = p + 6;
                    while (m < e + clen) {
                        const uint16_t mid = Le16(b, m);
                        const uint32_t mlen = Le32(b, m + 2);
                        if (mlen < 6 || m + mlen > e + clen) return r;
                        if (mid == 0x4110) {
                            o.vertices = Le16(b, m + 6);
                            // 6 header bytes, 2 for the count and three floats per vertex: 4
                            // vertices make 56.
                            if (mlen != 8u + 12u * o.vertices) return r;
                            for (int i = 0; i < 3 * o.vertices; ++i) o.xyz.push_back(LeF32(b, m + 8 + 4 * i));
                        }
                        if (mid == 0x4140) {
                            o.uvs = Le16(b, m + 6);
                            // Two floats per point: 4 points make 8 + 32 = 40.
                            if (mlen != 8u + 8u * o.uvs) return r;
                            for (int i = 0; i < 2 * o.uvs; ++i) o.uv.push_back(LeF32(b, m + 8 + 4 * i));
                        }
                        if (mid == 0x4120) {
                            o.faces = Le16(b, m + 6);
                            // A face takes four 16-bit values, so with 2 faces the material chunk
                            // is expected at m + 24. Its name starts after its own 6-byte header.
                            std::size_t g = m + 8 + 8 * static_cast<std::size_t>(o.faces);
                            if (Le16(b, g) != 0x4130) return r;
                            for (std::size_t q = g + 6; b.at(q); ++q) o.material += static_cast<char>(b[q]);
                        }
                        // Chunks with other ids are passed over by their length.
                        m += mlen;
                    }
                    r.objects.push_back(o);
                }
                e += clen;
            }
        }
        at += len;
    }
    r.ok = sawEditor && at == b.size();
    return r;
}

}  // namespace zq::testutil
