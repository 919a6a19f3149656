#pragma once

// Builds track and terrain file bytes straight from the file layout, without
// the editor's writers, so the writers and readers can be checked against it.

#include <cstdint>
#include <string>
#include <vector>

namespace zq::fixture {

using Bytes = std::vector<uint8_t>;

// Appends big-endian fields.
struct Out {
    Bytes b;
    Out& u8(uint8_t v) { b.push_back(v); return *this; }
    Out& be32(uint32_t v);
    Out& i32(int32_t v) { return be32(static_cast<uint32_t>(v)); }
    Out& f32(float v);
    Out& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
    Out& text(const std::string& s);  // length then bytes
    Out& raw(const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); return *this; }
};

// A chunk: tag, size, own fields, child count, children. Size and child count
// are measured from the contents unless overridden (to make damaged files).
struct Chunk {
    Chunk() = default;
    explicit Chunk(std::string t) : tag(std::move(t)) {}
    std::string tag;
    Out own;
    std::vector<Chunk> children;
    bool overrideSize = false;
    int32_t size = 0;
    bool overrideChildren = false;
    int32_t childCount = 0;

    Bytes Serialize() const;
    Chunk& Add(Chunk c) { children.push_back(std::move(c)); return *this; }
};

// Knobs for the sample track.
struct TrackOptions {
    bool lowerCaseTags = false;
    uint8_t trueByte = 0xFF;        // how booleans that are true are stored
    uint8_t colourTopByte = 0x00;   // top byte of every colour field
    bool withTerrain = true;
    int32_t pointsX = 3;
    int32_t pointsZ = 2;
    bool foreignChunk = false;      // an unknown chunk with a child, under ZYNT
    uint8_t catwalkExtraFill = 0x00;  // value of the catwalk's extra bytes
};

// A complete track: every chunk kind, two entries, four vertices, a segment
// of each type 0..4, supports of every list, two trees, a scene object,
// environment texts and (optionally) a terrain.
Bytes SampleTrack(const TrackOptions& options = {});

// The TERA chunk (tag included) of the sample track's terrain: heights
// row * 10 + col + 0.25, texture names "g", "" and "ww" unless given.
Chunk TerraChunk(int32_t pointsX, int32_t pointsZ, const std::string& ground = "g",
                 const std::string& detail = "", const std::string& water = "ww");

// Writes bytes to a file; returns the path.
std::string WriteFile(const std::string& path, const Bytes& bytes);

// A fresh empty folder for a test's files.
std::string TempDir(const std::string& name);

Bytes ReadFile(const std::string& path);

}  // namespace zq::fixture
