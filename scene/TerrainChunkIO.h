#pragma once

// The TERA chunk: inside a track file as a child of ZYNT, and alone as a
// terrain file (.zytera). Plus the copies between the chunk and the editor's
// terrain.

#include <string>

#include "scene/ChunkIO.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// Reads fields 2..19 (the caller has read the tag) and sets Present. A grid
// whose point counts are below 1, overflow, or exceed the bytes left fails
// the read and leaves the chunk without a grid (Present false).
int32_t ReadTerraChunk(ChunkReader& r, TerrainChunk& chunk);

// Writes fields 1..19 with the size and child count held in the record.
void WriteTerraChunk(ChunkWriter& w, const TerrainChunk& chunk);

// 81 + text lengths + 4 x PointsX x PointsZ.
int64_t TeraSize(const Terrain& t);

// Terrain into the chunk; does nothing when !force and no track is loaded.
void CopyTerrainToChunk(const DocumentState& doc, const Terrain& terrain, TerrainChunk& chunk, bool force);

// Chunk into the terrain (only while a track is loaded); sets TerrainPresent.
void CopyChunkToTerrain(DocumentState& doc, const TerrainChunk& chunk, Terrain& terrain);

// Copies every field and height of the chunk, whatever TrackLoaded says.
void CopyChunkFieldsToTerrain(const TerrainChunk& chunk, Terrain& terrain);

// The editor's terrain to its empty state; TerrainPresent false.
void ClearTerrain(DocumentState& doc, Terrain& terrain);

// A .zytera file's bytes: one TERA chunk. A failure, leaving `chunk` as it
// was, when the bytes do not start with the TERA tag ("not a terrain file (no
// TERA tag)") or the chunk runs past the end of the data or its grid is
// impossible ("damaged terrain (truncated or impossible grid)").
Status ReadTerrainFileBytes(const FileBuffer& bytes, TerrainChunk& chunk);

// A .zytrack file's bytes: must start with ZYNT ("not a track file (no ZYNT
// tag)"); the terrain is read from the first T,E,R,A byte sequence at offset 4
// or later (a byte scan, no chunk walk), refused as damaged like a terrain
// file's. A track with no such bytes holds no terrain: ok, with `chunk`
// emptied (not Present).
Status ReadTerrainFromTrackBytes(const FileBuffer& bytes, TerrainChunk& chunk);

// Whether the bytes begin with `tag` (compared upper-cased, as the readers
// compare it): a refused file that does has a damaged terrain.
bool BeginsWithTag(const FileBuffer& bytes, const char* tag);

// Encodes `chunk` as a terrain file, with its size set by the size rule and
// child count 0. False when the chunk holds no terrain, its grid does not
// hold its counts, or it is too large for the format.
bool EncodeTerrainFile(TerrainChunk& chunk, FileBuffer& out);

// Encodes and writes a terrain file atomically; a failure when there is
// nothing to write or the file cannot be written.
Status SaveTerrainFile(const std::string& path, TerrainChunk& chunk, FileBuffer& buffer);

}  // namespace zq
