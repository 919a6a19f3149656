#pragma once

// The one scene the editor holds: the editor's terrain, the decoded records of
// the open track file and the document flags. Every subsystem works on these
// plain records; the Editor object owns exactly one of each.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/HeightGrid.h"
#include "scene/Vector3D.h"

namespace zq {

// Texts travel byte for byte (ANSI code page, one byte per character).
using AnsiText = std::string;

// ---------------------------------------------------------------- terrain

struct Terrain {
    int32_t PointsX = 0;  // columns, along X
    int32_t PointsZ = 0;  // rows, along Z
    float SpacingX = 0.0f;
    float SpacingZ = 0.0f;
    AnsiText GroundTexture;  // relative to AppFolder, e.g. "teratextures\GrassTerrain.jpg"
    float GroundRepeats = 0.0f;
    AnsiText DetailTexture;
    float DetailRepeats = 0.0f;
    bool WaterEnabled = false;
    AnsiText WaterTexture;
    float WaterRepeats = 0.0f;
    uint8_t Reflection = 0;
    HeightGrid Heights;
};

// Copies every field but the grid, which callers copy point by point.
void CopyTerrainFields(const Terrain& from, Terrain& to);

// True when the height grid holds every point of PointsX x PointsZ.
bool GridCoversCounts(const Terrain& t);

// World position of control point (col, row); the grid is centred on the origin.
float ControlPointX(const Terrain& t, int32_t col);
float ControlPointZ(const Terrain& t, int32_t row);

// World X (or Z) to a column (or row): round(x + 512) / spacing, rounded again,
// ties to even both times. Unclamped: every caller clamps as it needs.
int32_t WorldToControlPoint(float world, float spacing);

// Rounds to the nearest integer, ties to the even one (the editor's rule for
// every float-to-integer conversion unless stated otherwise).
int32_t RoundHalfEven(double value);

// ---------------------------------------------------------------- document

struct DocumentState {
    bool TrackLoaded = false;
    bool TerrainPresent = false;
    bool TerrainModified = false;
    std::string TrackPath;
    std::string TrackFolder;
    std::string AppFolder;  // always ends with a backslash
    // The terrain file a document without a track is saved to; empty until
    // it is first saved.
    std::string TerrainPath;
};

// ---------------------------------------------------------------- track records

// Every chunk record keeps the size and child count it was read with; the
// saver replaces both.
struct ChunkHeader {
    int32_t Size = 0;
    int32_t ChildCount = 0;
};

struct FileHeader : ChunkHeader {
    std::array<uint8_t, 4> Version{};
};

struct TrackEntry {
    bool Flag = false;
    AnsiText Name;
    std::array<int32_t, 4> Colours{};
};

struct TrackHeader : ChunkHeader {
    int32_t Style = 0;
    int32_t HeaderValue = 0;
    std::vector<TrackEntry> Entries;
    std::array<int32_t, 8> TrackColours{};
};

struct TrackInfo : ChunkHeader {
    AnsiText Text;
};

struct BezierVertex {
    Vector3D Position;
    Vector3D HandleIn;
    Vector3D HandleOut;
    float Roll = 0.0f;  // radians
    bool VertexFlagA = false;
    bool VertexFlagB = false;
    bool VertexFlagC = false;
};

enum SegmentTypes : int32_t {
    SegmentNormal = 0,
    SegmentStation = 1,
    SegmentLift = 2,
    SegmentTransport = 3,
    SegmentBrake = 4,
};

// The carried type block of a segment, decoded field by field from the block
// layout of its type so that its booleans are normalised on saving.
struct SegmentBlock {
    std::vector<float> Singles;
    std::vector<uint8_t> Bytes;
    std::vector<bool> Booleans;
};

struct Segment {
    int32_t SegmentType = SegmentNormal;
    bool Flag1 = false;
    std::array<int32_t, 3> Colours{};
    bool Flag2 = false;
    SegmentBlock Block;
};

struct SegmentList : ChunkHeader {
    bool ClosedCircuit = false;
    std::vector<Segment> Segments;
};

struct Foundation {
    bool Flag1 = false;
    float Value1 = 0.0f;
    bool Flag2 = false;
    float Value2 = 0.0f;
    Vector3D Position;
};

struct RailConnector {
    int32_t ConnectorType = 0;  // 0..7, the shape of its support frame
    float Fraction = 0.0f;      // position along its segment, 0..1 of the traced length
};

struct RailConnectorList {
    std::vector<RailConnector> Connectors;
};

struct FreeNode {
    Vector3D Position;
};

enum TubeEndKinds : int32_t {
    TubeEndFoundation = 1,
    TubeEndFreeNode = 2,
    TubeEndRailConnector = 3,
};

struct TubeEnd {
    int32_t Kind = 0;
    int32_t ListIndex = 0;  // kind 3: the connector list (segment)
    int32_t Index = 0;
};

struct SupportTube {
    TubeEnd EndA;
    TubeEnd EndB;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    float Value3 = 0.0f;
};

struct Catwalk {
    std::array<int32_t, 4> Nodes{};  // free-node indices, the quad's corners in order
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    std::vector<uint8_t> Extra;  // kept byte for byte
};

struct Tree {
    Vector3D Position;
    int32_t Kind = 1;  // 1..3
    float RandomValue = 0.0f;
};

struct SceneObject {
    AnsiText Text1;
    AnsiText Text2;
    std::array<float, 15> Values{};
};

struct Environment : ChunkHeader {
    AnsiText Text1;
    AnsiText Text2;
};

// The terrain as stored in a file: the editor's terrain fields plus its own
// Present flag and chunk header. Only a transfer buffer between file and Terrain.
struct TerrainChunk : Terrain {
    bool Present = false;
    int32_t Size = 0;
    int32_t ChildCount = 0;
};

struct TrackData {
    FileHeader Header;
    TrackHeader Track;
    TrackInfo Info;
    ChunkHeader BezierChunk;
    std::vector<BezierVertex> Vertices;
    SegmentList Segments;
    ChunkHeader SupportsChunk;
    ChunkHeader FoundationChunk;
    std::vector<Foundation> Foundations;
    ChunkHeader ConnectorChunk;
    std::vector<RailConnectorList> ConnectorLists;
    ChunkHeader FreeNodeChunk;
    std::vector<FreeNode> FreeNodes;
    ChunkHeader TubeChunk;
    std::vector<SupportTube> Tubes;
    ChunkHeader CatwalkChunk;
    std::vector<Catwalk> Catwalks;
    ChunkHeader TreeChunk;
    std::vector<Tree> Trees;
    ChunkHeader SceneObjectChunk;
    std::vector<SceneObject> SceneObjects;
    TerrainChunk Terra;
    Environment Env;
};

// The whole scene: what one editor holds from start-up to exit.
struct Scene {
    Terrain terrain;
    TrackData track;
    DocumentState doc;
};

}  // namespace zq
