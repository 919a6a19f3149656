#pragma once

// Level of detail for the terrain pass: the grid cut into square chunks, each
// drawn from every control point (level 0) or from every second, fourth, ...
// one (level k: every 2^k-th), whichever is the coarsest whose largest height
// error, projected to the screen, stays under the pixel limit. Where two
// chunks of different levels meet, a skirt (a vertical strip as deep as both
// chunks' errors together) closes the crack. No GL here: the terrain pass
// hands these arrays to GL.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/TerrainArrays.h"
#include "mesh/TerrainMesh.h"

namespace zq {

constexpr int32_t kLodChunkCells = 32;  // cells along a chunk's side
constexpr int32_t kLodLevels = 6;       // steps 1, 2, 4, ..., 32
constexpr double kLodPixelLimit = 1.0;  // largest projected height error
// Largest projected side of a simplified cell: beyond it the flat shading of
// the larger triangles, and where they cross the water, their outline would
// show. Measured on rolling 512 x 512 hills seen whole: at 6 pixels no more
// than 0.2 % of the pixels change by more than 4 of 255 in a channel, and a
// frame costs about 0.37 of the exact one (2 pixels: 0.025 % and 1.0).
constexpr double kLodCellPixels = 6.0;

struct LodChunk {
    // Control points first..last (inclusive) along X and Z; the chunk's cells
    // are columns FirstX+1..LastX and rows FirstZ..LastZ-1.
    int32_t FirstX = 0, LastX = 0, FirstZ = 0, LastZ = 0;
    double Lo[3] = {}, Hi[3] = {};  // the chunk's box in world units
    double Spacing = 0.0;           // the longer side of a cell
    // Largest height error of each level against the full grid (level 0: 0);
    // never smaller than the level before. Infinite where a height is not a number.
    float Error[kLodLevels] = {};
    // Triangles of each coarse level (GL_T2F_N3F_V3F), built when first drawn.
    std::vector<float> Levels[kLodLevels];
    bool Dirty = true;  // errors and bounds to compute, arrays to rebuild
};

struct TerrainLod {
    int32_t PointsX = 0;  // the grid the chunks were cut for
    int32_t PointsZ = 0;
    int32_t ChunksX = 0;
    int32_t ChunksZ = 0;
    std::vector<LodChunk> Chunks;  // by chunk row, then column
    std::vector<int32_t> Chosen;   // the level each chunk was drawn at last

    LodChunk& At(int32_t i, int32_t j) { return Chunks[static_cast<std::size_t>(j * ChunksX + i)]; }
    const LodChunk& At(int32_t i, int32_t j) const { return Chunks[static_cast<std::size_t>(j * ChunksX + i)]; }
};

// Keeps the chunks in step with the mesh the arrays hold: another grid size
// cuts them afresh (all to recompute); otherwise only chunks holding a cell
// in `changed` are marked for recomputing.
void MarkTerrainLod(TerrainLod& lod, const TerrainMesh& mesh, const std::vector<CellSpan>& changed);

// Recomputes the marked chunks' boxes and errors and drops their level
// arrays; returns how many it recomputed.
int32_t UpdateTerrainLod(TerrainLod& lod, const TerrainMesh& mesh);

// The largest height error of `step` (a power of two) over the chunk, from
// the mesh's vertex heights: the vertical distance from each control point to
// the surface drawn through every step-th point.
float LevelError(const TerrainMesh& mesh, const LodChunk& chunk, int32_t step);

// What a frame needs to pick levels: the camera's position and how many
// pixels one world unit seen square-on covers at distance 1.
struct LodView {
    double Eye[3] = {};
    double PixelsPerUnit = 1.0;
    double PixelLimit = kLodPixelLimit;
    double CellPixels = kLodCellPixels;
};

// The coarsest level whose error and cells, projected from the chunk's
// nearest point, stay under their limits (0 for a chunk the eye is inside).
int32_t ChooseLevel(const LodChunk& chunk, const LodView& view);

// The triangles of the chunk at a coarse level, in the cell layout of the
// full grid (triangles A and B per coarse cell, same winding and normals as
// TriangleNormal gives), ground texture coordinates from the mesh.
void BuildLevelArrays(const TerrainMesh& mesh, LodChunk& chunk, int32_t level);

// The control points along one side of a chunk at a level, from first to
// last: every step-th one and always the last.
std::vector<int32_t> LevelPoints(int32_t first, int32_t last, int32_t step);

}  // namespace zq
