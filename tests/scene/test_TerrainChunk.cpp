#include <gtest/gtest.h>

#include "Fixture.h"
#include "TerrainBuilder.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using fixture::Bytes;

// Each height encodes its own cell as row x 100 + column, so a mix-up of the two shows at once.
// The callback takes the column first, while Heights takes the row first: Heights(1, 3) is 103.
Terrain SmallTerrain() {
    Terrain t = test::BuildTerrain(4, 2, 256.0f, 512.0f);
    t.GroundTexture = "teratextures\\Dirt.jpg";
    t.GroundRepeats = 3.0f;
    t.WaterEnabled = true;
    t.WaterTexture = "w";
    t.Reflection = 200;
    test::SetHeights(t, [](int32_t c, int32_t r) { return r * 100 + c; });
    return t;
}

TEST(CopyTerrainToChunk, WithoutTrackOnlyWhenForced) {
    DocumentState doc;
    doc.TerrainPresent = true;
    const Terrain t = SmallTerrain();
    TerrainChunk chunk;
    CopyTerrainToChunk(doc, t, chunk, false);
    EXPECT_FALSE(chunk.Present);
    EXPECT_EQ(chunk.PointsX, 0);

    CopyTerrainToChunk(doc, t, chunk, true);
    ASSERT_TRUE(chunk.Present);
    EXPECT_EQ(chunk.PointsX, 4);
    EXPECT_EQ(chunk.Heights(1, 3), 103.0f);
    EXPECT_EQ(chunk.Reflection, 200);
}

TEST(CopyTerrainToChunk, NoTerrainDropsTheChunkFromTheNextSave) {
    TrackData d;
    ASSERT_TRUE(DecodeTrack(fixture::SampleTrack(), d));
    ASSERT_TRUE(d.Terra.Present);
    DocumentState doc;
    doc.TrackLoaded = true;
    doc.TerrainPresent = false;
    // The copy only clears Present. EncodeTrack then leaves the chunk out, which is why the
    // decoded result has no terrain either.
    CopyTerrainToChunk(doc, Terrain{}, d.Terra, false);
    EXPECT_FALSE(d.Terra.Present);
    FileBuffer out;
    ASSERT_TRUE(EncodeTrack(d, out));
    TrackData again;
    ASSERT_TRUE(DecodeTrack(out, again));
    EXPECT_FALSE(again.Terra.Present);
}

TEST(CopyChunkToTerrain, FollowsTrackLoadedAndPresent) {
    DocumentState doc;
    TerrainChunk chunk;
    // The cast assigns the Terrain base part alone, so Present keeps its old value and has to be
    // set separately.
    static_cast<Terrain&>(chunk) = SmallTerrain();
    chunk.Present = true;
    Terrain t;
    CopyChunkToTerrain(doc, chunk, t);  // no track: nothing happens
    EXPECT_EQ(t.PointsX, 0);
    EXPECT_FALSE(doc.TerrainPresent);

    doc.TrackLoaded = true;
    CopyChunkToTerrain(doc, chunk, t);
    EXPECT_TRUE(doc.TerrainPresent);
    EXPECT_EQ(t.PointsZ, 2);
    EXPECT_EQ(t.Heights(1, 2), 102.0f);
    EXPECT_EQ(t.GroundTexture, "teratextures\\Dirt.jpg");

    // The chunk still holds its points here; Present alone decides that the document has no
    // terrain.
    chunk.Present = false;
    CopyChunkToTerrain(doc, chunk, t);
    EXPECT_FALSE(doc.TerrainPresent);
}

TEST(ClearTerrain, EmptiesEverything) {
    DocumentState doc;
    doc.TerrainPresent = true;
    Terrain t = SmallTerrain();
    ClearTerrain(doc, t);
    EXPECT_FALSE(doc.TerrainPresent);
    EXPECT_EQ(t.PointsX, 0);
    EXPECT_EQ(t.SpacingZ, 0.0f);
    EXPECT_TRUE(t.GroundTexture.empty());
    EXPECT_FALSE(t.WaterEnabled);
    EXPECT_EQ(t.Reflection, 0);
    EXPECT_EQ(t.Heights.StorageCols(), 1u);
    EXPECT_EQ(t.Heights(0, 0), 0.0f);
}

TEST(TerrainFile, LowerCaseTagAcceptedAndWrittenInUpperCase) {
    fixture::Chunk tera = fixture::TerraChunk(3, 2);
    const Bytes upper = tera.Serialize();
    tera.tag = "tera";
    TerrainChunk chunk;
    ASSERT_TRUE(ReadTerrainFileBytes(tera.Serialize(), chunk));
    FileBuffer out;
    EncodeTerrainFile(chunk, out);
    EXPECT_EQ(out, upper);
}

TEST(TerrainFile, RefusesOtherFilesAndDamageWithoutTouchingTheChunk) {
    TerrainChunk chunk;
    static_cast<Terrain&>(chunk) = SmallTerrain();
    chunk.Present = true;
    const Bytes good = fixture::TerraChunk(3, 2).Serialize();
    EXPECT_EQ(ReadTerrainFileBytes(fixture::SampleTrack(), chunk).Message(), "not a terrain file (no TERA tag)");
    EXPECT_EQ(ReadTerrainFileBytes({}, chunk).Message(), "not a terrain file (no TERA tag)");
    for (std::size_t n = 4; n < good.size(); ++n) {
        const Status read =
            ReadTerrainFileBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), chunk);
        ASSERT_EQ(read.Code(), StatusCode::File) << n;
        ASSERT_EQ(read.Message(), "damaged terrain (truncated or impossible grid)") << n;
    }
    EXPECT_EQ(chunk.PointsX, 4);  // still the terrain it held
    EXPECT_EQ(chunk.Heights(1, 3), 103.0f);
}

TEST(TerrainFromTrack, TakesTheFirstUpperCaseTeraBytesAfterTheHeader) {
    TerrainChunk chunk;
    EXPECT_TRUE(ReadTerrainFromTrackBytes(fixture::SampleTrack(), chunk));
    EXPECT_EQ(chunk.PointsX, 3);
    EXPECT_EQ(chunk.Heights(1, 0), 10.25f);

    // A track without terrain reads as one: the chunk holds none.
    fixture::TrackOptions noTerrain;
    noTerrain.withTerrain = false;
    EXPECT_TRUE(ReadTerrainFromTrackBytes(fixture::SampleTrack(noTerrain), chunk));
    EXPECT_FALSE(chunk.Present);
    EXPECT_EQ(chunk.PointsX, 0);

    // The scan does not fold case: a lower-case tera chunk is not found.
    fixture::TrackOptions lower;
    lower.lowerCaseTags = true;
    ASSERT_TRUE(ReadTerrainFromTrackBytes(fixture::SampleTrack(), chunk));
    EXPECT_TRUE(ReadTerrainFromTrackBytes(fixture::SampleTrack(lower), chunk));
    EXPECT_FALSE(chunk.Present);

    Bytes notTrack = fixture::TerraChunk(2, 2).Serialize();
    EXPECT_EQ(ReadTerrainFromTrackBytes(notTrack, chunk).Message(), "not a track file (no ZYNT tag)");
    EXPECT_TRUE(BeginsWithTag(notTrack, "TERA"));
    EXPECT_FALSE(BeginsWithTag(notTrack, "ZYNT"));

    // "TERA" inside an earlier text is taken even though it is not a chunk;
    // what follows it is not a terrain, so the read is refused as damaged.
    fixture::Chunk zynt("ZYNT");
    zynt.own.zeros(20);
    fixture::Chunk info("INFO");
    info.own.zeros(16).text("TERA");
    zynt.Add(info);
    EXPECT_EQ(ReadTerrainFromTrackBytes(zynt.Serialize(), chunk).Message(),
              "damaged terrain (truncated or impossible grid)");
}

}  // namespace
}  // namespace zq
