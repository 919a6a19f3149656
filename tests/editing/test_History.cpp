/*
 * Exercises the undo and redo stacks and the clipboard that copies a square of heights around the
 * cursor. Both work on whole snapshots or blocks of heights, so most checks compare grids exactly.
 * An edit first stores the current heights as an undo level; undo and redo then swap the terrain
 * with a stored level while saving the present state on the opposite stack. The trickier cases are
 * grids that differ in size from the stored level, and blocks that hang over a grid edge.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EditFixture.h"
#include "editing/History.h"

namespace zq {
namespace {

using test::CursorAt;

// One editor's worth of state; the history is big, so keep it off the stack.
struct Editor {
    Terrain terrain = test::NumberedTerrain(5, 4);
    TerrainMesh mesh;
    DocumentState doc = test::WithTerrain();
    std::unique_ptr<UndoHistory> history = std::make_unique<UndoHistory>();

    Editor() {
        // Puts the stacks and flags in a known empty state before a test pushes its first level.
        ResetHistory(*history, doc);
        BuildTerrainMesh(terrain, mesh);
    }
    // An undoable action: a level, then a change every point sees.
    void Edit(float add) {
        // Must come before the heights change, because the level has to hold the state that undo
        // returns to. It also marks the document as modified.
        PushUndo(*history, terrain, doc);
        for (int32_t z = 0; z < terrain.PointsZ; ++z)
            for (int32_t x = 0; x < terrain.PointsX; ++x) terrain.Heights(z, x) += add;
    }
};

TEST(History, TwentyOneActionsThenTwentyUndosRestoreTheStateAfterTheFirst) {
    Editor e;
    e.Edit(1.0f);
    const HeightGrid afterFirst = e.terrain.Heights;
    for (int i = 2; i <= 21; ++i) e.Edit(static_cast<float>(i));
    // One push more than the stack holds drops the oldest level, the untouched start. The 20 left
    // reach back to the state before the second edit, which is the one after the first.
    EXPECT_EQ(e.history->undo.count, kHistoryLevels);
    for (int i = 0; i < 20; ++i) UndoLast(*e.history, e.terrain, e.mesh);
    EXPECT_EQ(e.terrain.Heights, afterFirst);
    EXPECT_FALSE(e.history->CanUndo);
    UndoLast(*e.history, e.terrain, e.mesh);  // the 21st does nothing
    EXPECT_EQ(e.terrain.Heights, afterFirst);
    EXPECT_EQ(e.history->redo.count, kHistoryLevels);
}

TEST(History, UndoThenRedoReturnsTheHeightsExactly) {
    Editor e;
    e.doc.TerrainModified = false;
    const HeightGrid start = e.terrain.Heights;
    // Adding 0.3 rounds, so subtracting it again might not give the old heights; exact equality
    // holds because undo copies the stored ones back.
    e.Edit(0.3f);
    const HeightGrid edited = e.terrain.Heights;
    EXPECT_TRUE(e.doc.TerrainModified);
    UndoLast(*e.history, e.terrain, e.mesh);
    EXPECT_EQ(e.terrain.Heights, start);
    EXPECT_TRUE(e.history->CanRedo);
    EXPECT_FALSE(e.history->CanUndo);
    // Cleared again so that the check below proves redo sets it, rather than finding what the edit
    // left behind.
    e.doc.TerrainModified = false;
    RedoLast(*e.history, e.terrain, e.mesh, e.doc);
    EXPECT_EQ(e.terrain.Heights, edited);
    EXPECT_TRUE(e.doc.TerrainModified);
    EXPECT_TRUE(e.history->CanUndo);  // Redo took an undo level
    EXPECT_FALSE(e.history->CanRedo);
    EXPECT_EQ(e.mesh.Vertex(2, 3).y, edited(3, 2));  // the mesh follows
}

TEST(History, UndoAndRedoOnEmptyStacksAreSilent) {
    Editor e;
    const HeightGrid start = e.terrain.Heights;
    UndoLast(*e.history, e.terrain, e.mesh);
    RedoLast(*e.history, e.terrain, e.mesh, e.doc);
    EXPECT_EQ(e.terrain.Heights, start);
    EXPECT_FALSE(e.history->CanUndo);
    EXPECT_FALSE(e.history->CanRedo);
    EXPECT_FALSE(e.doc.TerrainModified);
}

TEST(History, ANewEditDoesNotEmptyTheRedoStack) {
    Editor e;
    const HeightGrid s0 = e.terrain.Heights;
    e.Edit(1.0f);
    const HeightGrid s1 = e.terrain.Heights;
    UndoLast(*e.history, e.terrain, e.mesh);  // back at s0; redo holds s1
    e.Edit(5.0f);                             // s2, taking s0 as its level
    const HeightGrid s2 = e.terrain.Heights;
    ASSERT_TRUE(e.history->CanRedo);
    // Redo saves s2 on the undo stack, above s0, and brings back s1, though s1 never followed s2.
    // The two undos below therefore pass through s2 and end at s0.
    RedoLast(*e.history, e.terrain, e.mesh, e.doc);
    EXPECT_EQ(e.terrain.Heights, s1);
    UndoLast(*e.history, e.terrain, e.mesh);
    EXPECT_EQ(e.terrain.Heights, s2);
    UndoLast(*e.history, e.terrain, e.mesh);
    EXPECT_EQ(e.terrain.Heights, s0);
}

TEST(History, ResetEmptiesBothStacksAndClearsTheFlags) {
    Editor e;
    e.Edit(1.0f);
    // Undoing one edit and making another leaves one level on each stack, so the reset has
    // something to clear in both.
    UndoLast(*e.history, e.terrain, e.mesh);
    e.Edit(1.0f);
    ResetHistory(*e.history, e.doc);
    EXPECT_EQ(e.history->undo.count, 0);
    EXPECT_EQ(e.history->redo.count, 0);
    EXPECT_FALSE(e.history->CanUndo);
    EXPECT_FALSE(e.history->CanRedo);
    EXPECT_FALSE(e.doc.TerrainModified);
}

TEST(History, ALevelFromALargerGridIsCutToTheCurrentGrid) {
    Editor e;
    e.terrain = test::NumberedTerrain(8, 6);
    e.Edit(1.0f);  // level of 8 x 6
    const Terrain big = e.terrain;
    // A track with a smaller terrain opens; the history is kept.
    e.terrain = test::MakeTerrain(5, 4, 2.0f);
    test::MarkSpare(e.terrain);
    // The stored 8 x 6 level is pasted point for point from the north-west corner, and what lies
    // beyond 5 x 4 is dropped. The terrain keeps its own size, and its present heights of 2 become
    // the redo level.
    UndoLast(*e.history, e.terrain, e.mesh);
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(e.terrain.Heights(z, x), big.Heights(z, x) - 1.0f);
    EXPECT_TRUE(test::SpareIntact(e.terrain));
    EXPECT_EQ(e.terrain.PointsX, 5);
    // Redo brings back the 5 x 4 level onto a larger grid: only its own points.
    e.terrain = test::MakeTerrain(8, 6, 9.0f);
    RedoLast(*e.history, e.terrain, e.mesh, e.doc);
    for (int32_t z = 0; z < 6; ++z)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(e.terrain.Heights(z, x), x < 5 && z < 4 ? 2.0f : 9.0f);
}

TEST(History, ATerrainTooLargeForALevelEmptiesTheHistoryInsteadOfOverrunning) {
    Editor e;
    e.Edit(1.0f);
    e.Edit(1.0f);
    UndoLast(*e.history, e.terrain, e.mesh);
    ASSERT_TRUE(e.history->CanUndo && e.history->CanRedo);
    // 514 x 3 is far fewer points than the 513 x 513 that fits, so the limit is on each side and
    // not on the total.
    e.terrain = test::MakeTerrain(514, 3, 4.0f);
    e.doc.TerrainModified = false;
    EXPECT_FALSE(PushUndo(*e.history, e.terrain, e.doc));
    // Set even though no level was stored: the edit that follows a refused push still changes the
    // document.
    EXPECT_TRUE(e.doc.TerrainModified);
    EXPECT_FALSE(e.history->CanUndo);
    EXPECT_FALSE(e.history->CanRedo);
    EXPECT_EQ(e.history->undo.count + e.history->redo.count, 0);
    const HeightGrid before = e.terrain.Heights;
    UndoLast(*e.history, e.terrain, e.mesh);
    EXPECT_EQ(e.terrain.Heights, before);

    // Levels kept from an earlier terrain are dropped, not pasted, on undo.
    Editor f;
    f.Edit(1.0f);
    f.terrain = test::MakeTerrain(3, 600, 4.0f);
    const HeightGrid tall = f.terrain.Heights;
    // The 5 x 4 level would fit inside these points, but the current terrain can't be saved for
    // redo, so undo changes nothing and empties the history.
    UndoLast(*f.history, f.terrain, f.mesh);
    EXPECT_EQ(f.terrain.Heights, tall);
    EXPECT_FALSE(f.history->CanUndo);
    EXPECT_FALSE(PushRedo(*f.history, f.terrain));
}

TEST(History, TheLargestTerrainThatFitsIsKeptWhole) {
    Editor e;
    e.terrain = test::NumberedTerrain(513, 513);
    const HeightGrid start = e.terrain.Heights;
    e.Edit(1.0f);
    UndoLast(*e.history, e.terrain, e.mesh);
    EXPECT_EQ(e.terrain.Heights, start);
}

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
