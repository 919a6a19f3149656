#include <gtest/gtest.h>

#include "EditFixture.h"
#include "editing/History.h"

namespace zq {
namespace {

using test::CursorAt;

// The pieces the clipboard works on. (The undo history's tests are the
// document door's: tests/document/test_History.cpp.)
struct Editor {
    Terrain terrain = test::NumberedTerrain(5, 4);
    TerrainMesh mesh;
    DocumentState doc = test::WithTerrain();

    Editor() { BuildTerrainMesh(terrain, mesh); }
};

// ------------------------------------------------------------ clipboard

TEST(EffectClipboard, CopyAtTheNorthWestEdgePastesShiftedWithZeros) {
    Editor e;
    e.terrain = test::NumberedTerrain(60, 58);
    const Terrain before = e.terrain;
    EffectClipboard clip;
    // Radius 3 around (1, 1) asks for columns and rows -2 to 4, of which 0 to 4 exist. They are
    // stored from the block's first cell, not at offset 2, so the last two columns and rows stay
    // zero.
    CopyEffectArea(clip, e.terrain, e.doc, CursorAt(1, 1), 3);
    ASSERT_TRUE(clip.valid);
    EXPECT_EQ(clip.HalfSizeX, 3);
    for (int32_t j = 0; j < 7; ++j)
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(clip.At(i, j), i <= 4 && j <= 4 ? before.Heights(j, i) : 0.0f) << i << "," << j;
    PasteEffectArea(clip, e.terrain, e.mesh, e.doc, CursorAt(50, 50));
    for (int32_t z = 47; z <= 53; ++z)
        for (int32_t x = 47; x <= 53; ++x)
            EXPECT_EQ(e.terrain.Heights(z, x), x <= 51 && z <= 51 ? before.Heights(z - 47, x - 47) : 0.0f);
    EXPECT_EQ(test::CountChanged(before, e.terrain), 49);
    EXPECT_EQ(e.mesh.Vertex(52, 50).y, 0.0f);  // the mesh is rebuilt
}

TEST(EffectClipboard, CopyAtTheEastEdgeCutsColumnsAndRowsIndependently) {
    Editor e;
    e.terrain = test::NumberedTerrain(12, 20);
    EffectClipboard clip;
    // Columns 6 to 16 are wanted and 6 to 11 exist, while rows 3 to 13 all exist. Only columns are
    // zero-filled, and nothing shifts because the west side is inside the grid.
    CopyEffectArea(clip, e.terrain, e.doc, CursorAt(11, 8), 5);
    for (int32_t j = 0; j <= 10; ++j)
        for (int32_t i = 0; i <= 10; ++i)
            EXPECT_EQ(clip.At(i, j), i <= 5 ? e.terrain.Heights(3 + j, 6 + i) : 0.0f) << i << "," << j;
}

TEST(EffectClipboard, PasteKeepsHeightsOutsideTheSculptLimitsAndDropsTheFarSide) {
    Editor e;
    e.terrain = test::MakeTerrain(5, 4, -10.0f);
    EffectClipboard clip;
    CopyEffectArea(clip, e.terrain, e.doc, CursorAt(2, 2), 1);
    Terrain dry = test::MakeTerrain(6, 3, 3.0f);
    test::MarkSpare(dry);
    // The 3 x 3 block would cover columns 4 to 6 and rows 1 to 3; column 6 and row 3 lie off this
    // 6 x 3 grid and are skipped. The mesh passed in still has the 5 x 4 shape.
    PasteEffectArea(clip, dry, e.mesh, e.doc, CursorAt(5, 2));  // south-east corner
    for (int32_t z = 0; z < 3; ++z)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(dry.Heights(z, x), x >= 4 && z >= 1 ? -10.0f : 3.0f);
    EXPECT_TRUE(test::SpareIntact(dry));
}

TEST(EffectClipboard, NothingWithoutATerrainOrABlock) {
    Editor e;
    e.doc.TerrainPresent = false;
    EffectClipboard clip;
    CopyEffectArea(clip, e.terrain, e.doc, CursorAt(1, 1), 1);
    EXPECT_FALSE(clip.valid);
    const HeightGrid before = e.terrain.Heights;
    // With the terrain present again, only the clipboard that was never filled can hold the paste
    // back.
    e.doc.TerrainPresent = true;
    PasteEffectArea(clip, e.terrain, e.mesh, e.doc, CursorAt(1, 1));
    EXPECT_EQ(e.terrain.Heights, before);
}

}  // namespace
}  // namespace zq
