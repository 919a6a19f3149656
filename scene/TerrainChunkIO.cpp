#include "scene/TerrainChunkIO.h"

#include <cstring>

#include "scene/FileSystem.h"

namespace zq {

// The counts are widened before multiplying: 30000 x 30000 points need 3,600,000,000 bytes, more
// than an int32_t holds.
int64_t TeraSize(const Terrain& t) {
    return 81 + TextSize(t.GroundTexture) + TextSize(t.DetailTexture) + TextSize(t.WaterTexture) +
           4 * static_cast<int64_t>(t.PointsX) * static_cast<int64_t>(t.PointsZ);
}

int32_t ReadTerraChunk(ChunkReader& r, TerrainChunk& c) {
    c.Present = false;
    c.Size = r.ReadLong();
    c.PointsX = r.ReadLong();
    c.PointsZ = r.ReadLong();
    c.SpacingX = r.ReadSingle();
    c.SpacingZ = r.ReadSingle();
    c.GroundTexture = r.ReadText();
    c.GroundRepeats = r.ReadSingle();
    c.DetailTexture = r.ReadText();
    c.DetailRepeats = r.ReadSingle();
    c.WaterEnabled = r.ReadBoolean();
    // Skipped bytes are not kept; WriteTerraChunk puts zeros in their place.
    r.Skip(4);
    c.WaterTexture = r.ReadText();
    c.WaterRepeats = r.ReadSingle();
    c.Reflection = r.ReadByte();
    r.Skip(15);
    // The grid must be a real one that the bytes left can hold; 4 bytes a point.
    if (r.Ok() && (c.PointsX < 1 || c.PointsZ < 1)) r.Fail();
    const int64_t points = static_cast<int64_t>(c.PointsX) * c.PointsZ;
    // Checked before the grid is allocated, so a damaged count cannot request memory that the data
    // could never fill.
    if (!r.CanHold(points, 4)) {
        c.Heights.Allocate(0, 0);
        return 0;
    }
    c.Heights.Allocate(c.PointsX, c.PointsZ);
    // Row by row, because storage has a spare column: 3 points take 4 floats.
    for (int32_t row = 0; row < c.PointsZ; ++row)
        r.ReadSingles(c.Heights.Row(static_cast<std::size_t>(row)), static_cast<std::size_t>(c.PointsX));
    r.Skip(16);
    c.ChildCount = r.ReadLong();
    // Set last, so data that ends after the heights still counts as absent.
    c.Present = r.Ok();
    return c.ChildCount;
}

void WriteTerraChunk(ChunkWriter& w, const TerrainChunk& c) {
    w.WriteTag("TERA");
    w.WriteLong(c.Size);
    w.WriteLong(c.PointsX);
    w.WriteLong(c.PointsZ);
    w.WriteSingle(c.SpacingX);
    w.WriteSingle(c.SpacingZ);
    w.WriteText(c.GroundTexture);
    w.WriteSingle(c.GroundRepeats);
    w.WriteText(c.DetailTexture);
    w.WriteSingle(c.DetailRepeats);
    w.WriteBoolean(c.WaterEnabled);
    w.WriteZeros(4);
    w.WriteText(c.WaterTexture);
    w.WriteSingle(c.WaterRepeats);
    w.WriteByte(c.Reflection);
    w.WriteZeros(15);
    for (int32_t row = 0; row < c.PointsZ; ++row)
        w.WriteSingles(c.Heights.Row(static_cast<std::size_t>(row)), static_cast<std::size_t>(c.PointsX));
    w.WriteZeros(16);
    w.WriteLong(c.ChildCount);
}

namespace {

// Source and destination must be different objects, since Allocate zeroes the destination before
// any height is copied.
void CopyGrid(const Terrain& from, Terrain& to) {
    to.Heights.Allocate(from.PointsX, from.PointsZ);
    for (int32_t row = 0; row < from.PointsZ; ++row)
        std::memcpy(to.Heights.Row(static_cast<std::size_t>(row)), from.Heights.Row(static_cast<std::size_t>(row)),
                    sizeof(float) * static_cast<std::size_t>(from.PointsX));
}

}  // namespace

void CopyTerrainToChunk(const DocumentState& doc, const Terrain& terrain, TerrainChunk& chunk, bool force) {
    if (!force && !doc.TrackLoaded) return;
    if (!doc.TerrainPresent) {
        // The old fields and grid stay in the chunk; only the flag tells that they no longer
        // count.
        chunk.Present = false;
        return;
    }
    CopyTerrainFields(terrain, chunk);
    CopyGrid(terrain, chunk);
    chunk.Present = true;
}

void CopyChunkFieldsToTerrain(const TerrainChunk& chunk, Terrain& terrain) {
    CopyTerrainFields(chunk, terrain);
    CopyGrid(chunk, terrain);
}

void CopyChunkToTerrain(DocumentState& doc, const TerrainChunk& chunk, Terrain& terrain) {
    if (!doc.TrackLoaded) return;
    if (!chunk.Present) {
        doc.TerrainPresent = false;
        return;
    }
    CopyChunkFieldsToTerrain(chunk, terrain);
    doc.TerrainPresent = true;
}

void ClearTerrain(DocumentState& doc, Terrain& t) {
    doc.TerrainPresent = false;
    t.PointsX = t.PointsZ = 0;
    t.SpacingX = t.SpacingZ = 0.0f;
    t.GroundRepeats = t.DetailRepeats = t.WaterRepeats = 0.0f;
    t.GroundTexture.clear();
    t.DetailTexture.clear();
    t.WaterTexture.clear();
    t.WaterEnabled = false;
    t.Reflection = 0;
    // Leaves a 1 x 1 grid, which still satisfies GridCoversCounts for counts of 0.
    t.Heights.Allocate(0, 0);
}

namespace {

Status ReadChunkAt(const FileBuffer& bytes, std::size_t offset, TerrainChunk& chunk) {
    ChunkReader r(bytes.data() + offset, bytes.size() - offset);
    TerrainChunk read;
    ReadTerraChunk(r, read);
    if (!r.Ok() || !read.Present) return Status::FileFailure("damaged terrain (truncated or impossible grid)");
    chunk = std::move(read);
    return {};
}

}  // namespace

bool BeginsWithTag(const FileBuffer& bytes, const char* tag) {
    ChunkReader r(bytes);
    return r.ReadTag() == tag;
}

Status ReadTerrainFileBytes(const FileBuffer& bytes, TerrainChunk& chunk) {
    if (!BeginsWithTag(bytes, "TERA")) return Status::FileFailure("not a terrain file (no TERA tag)");
    return ReadChunkAt(bytes, 4, chunk);
}

Status ReadTerrainFromTrackBytes(const FileBuffer& bytes, TerrainChunk& chunk) {
    if (!BeginsWithTag(bytes, "ZYNT")) return Status::FileFailure("not a track file (no ZYNT tag)");
    static const uint8_t tag[4] = {'T', 'E', 'R', 'A'};
    for (std::size_t i = 4; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, tag, 4) == 0) return ReadChunkAt(bytes, i + 4, chunk);
    chunk = TerrainChunk{};
    return {};
}

bool EncodeTerrainFile(TerrainChunk& chunk, FileBuffer& out) {
    out.clear();
    const int64_t size = TeraSize(chunk);
    // Only a real grid is written: a terrain file without one would never read back.
    if (!chunk.Present || chunk.PointsX < 1 || chunk.PointsZ < 1 || !GridCoversCounts(chunk) || size > INT32_MAX)
        return false;
    // The cast relies on the INT32_MAX check above; the caller's record is changed too.
    chunk.Size = static_cast<int32_t>(size);
    chunk.ChildCount = 0;
    ChunkWriter w(out);
    WriteTerraChunk(w, chunk);
    return true;
}

Status SaveTerrainFile(const std::string& path, TerrainChunk& chunk, FileBuffer& buffer) {
    if (!EncodeTerrainFile(chunk, buffer)) {
        buffer.clear();
        return Status::FileFailure(chunk.Present ? "the terrain is too large for the file format" : "there is no terrain",
                                   path);
    }
    Status written = WriteFileAtomic(path, buffer);
    buffer.clear();
    return written;
}

}  // namespace zq
