#include <gtest/gtest.h>

#include "TerrainBuilder.h"
#include "generators/TerrainSettings.h"
#include "support/FakePlatform.h"

namespace zq {
namespace {

using fixture::FakePlatform;

class TerrainSettingsTest : public ::testing::Test {
protected:
    Terrain terrain;
    DocumentState doc;
    UndoHistory history;
    TerrainMesh mesh;
    TerrainSettingsShared shared;
    FakePlatform platform;
    // Refers to the four members above, so what is applied through it can be read back from them.
    // It has to be declared after them because members are initialised in order of declaration.
    TerrainSettingsTarget target{terrain, doc, history, mesh};

    void SetUp() override { StartHistory(history, false); }

    // A present terrain of n x n points with heights that are not flat.
    void LoadTerrain(int32_t n) {
        terrain = test::SpanningTerrain(n, n);
        // Heights run from 0 to 6 + 4 = 10; x = 9, z = 8 gives 2 + 3 = 5. Because the ground is
        // uneven, comparing it with an earlier copy reveals a grid that was flattened on the way.
        test::SetHeights(terrain, [](int32_t x, int32_t z) { return x % 7 + z % 5; });
        terrain.GroundTexture = "teratextures\\RockTerrain.jpg";
        terrain.GroundRepeats = 15.0f;
        terrain.WaterEnabled = true;
        terrain.WaterTexture = "teratextures\\PoolWater.jpg";
        terrain.WaterRepeats = 50.0f;
        terrain.Reflection = 128;
        doc.TerrainPresent = true;
        // Comes last because the mesh is derived from the finished terrain.
        BuildTerrainMesh(terrain, mesh);
    }
};

TEST_F(TerrainSettingsTest, WithoutATerrainTheDialogOpensOnNormalWaterAndTheDefaultPresets) {
    const TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    EXPECT_EQ(v.Structure, StructureNormal);
    EXPECT_TRUE(v.WaterEnabled);
    EXPECT_EQ(v.Ground, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(v.Detail, "teratextures\\GrassDetail.jpg");
    EXPECT_EQ(v.GroundRepeats, 10);
    // The dialog opens with 160 detail repeats, while ApplyDefaultTextures fills in 150. The two
    // values are separate and must not be merged.
    EXPECT_EQ(v.DetailRepeats, 160);
    EXPECT_EQ(v.Water, "teratextures\\TropicalWater.jpg");
    EXPECT_EQ(v.WaterRepeats, 50);
    EXPECT_EQ(v.Reflection, 128);
}

TEST_F(TerrainSettingsTest, OkWithoutATerrainMakesAFlatNormalGridWithoutAsking) {
    // Each pass gets its own terrain, document and mesh. Otherwise the second pass would find the
    // grid made by the first and no longer test the case without a terrain.
    for (const bool water : {true, false}) {
        Terrain fresh;
        DocumentState freshDoc;
        TerrainMesh freshMesh;
        TerrainSettingsValues v = FillTerrainSettings(fresh, freshDoc);
        v.WaterEnabled = water;
        bool cleared = false;
        // The three flags tell whether the ground, detail and water boxes hold valid names. In the
        // second pass the water flag is false, yet OK succeeds because water is switched off.
        ASSERT_TRUE(TerrainSettingsOk(v, true, true, water, shared, {fresh, freshDoc, history, freshMesh}, platform,
                                      &cleared));
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(cleared);
        EXPECT_EQ(fresh.PointsX, 205);
        EXPECT_EQ(fresh.PointsZ, 205);
        // The side of 1024 is divided by the number of points, not by the 204 gaps between them,
        // which gives about 4.995.
        EXPECT_EQ(fresh.SpacingX, 1024.0f / 205.0f);
        // A new grid lies at 1 when there is water and at 0 when there is none.
        const float level = water ? 1.0f : 0.0f;
        // The strides sample 13 rows and 16 columns. Since 12 x 17 = 204, the last row in use is
        // among them.
        for (int32_t z = 0; z < 205; z += 17)
            for (int32_t x = 0; x < 205; x += 13) ASSERT_EQ(fresh.Heights(z, x), level);
        // Index 204 is the last row in use. The row after it stays 0 even when the grid itself is
        // at level 1.
        EXPECT_EQ(fresh.Heights(205, 3), 0.0f);  // spare row
        EXPECT_TRUE(freshDoc.TerrainPresent);
        EXPECT_EQ(fresh.WaterTexture, "teratextures\\TropicalWater.jpg");
        // Without water the texture name is still stored, but repeats and reflection are reset
        // instead of taking the 50 and 128 the dialog opened with.
        if (!water) {
            EXPECT_EQ(fresh.WaterRepeats, 1.0f);
            EXPECT_EQ(fresh.Reflection, 0);
        }
        EXPECT_EQ(freshMesh.PointsX, 205);
    }
}

TEST_F(TerrainSettingsTest, ANewStructureAsksAndNoKeepsTheHeights) {
    LoadTerrain(205);
    const Terrain before = terrain;
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    EXPECT_EQ(v.Structure, StructureNormal);
    v.Structure = StructureHigh;
    ApplyLandPreset(v, 3);
    platform.messageAnswers = {MessageResult::No};
    // Starts as true so that the false expected below must have been written by the call.
    bool cleared = true;
    ASSERT_TRUE(ApplyTerrainSettings(v, shared, target, platform, &cleared));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Warning!");
    EXPECT_EQ(platform.messages[0].text,
              "Terrain structure specified is different than terrain in editor.\n"
              "Clear the current terrain in the editor?");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNoCancel);
    // No refuses only the new grid. The call still succeeds, and the textures and repeats of land
    // preset 3 reach the terrain.
    EXPECT_FALSE(cleared);
    EXPECT_EQ(terrain.PointsX, 205);
    EXPECT_TRUE(terrain.Heights == before.Heights);
    EXPECT_EQ(terrain.GroundTexture, "teratextures\\SandTerrain.jpg");
    EXPECT_EQ(terrain.DetailRepeats, 80.0f);
}

TEST_F(TerrainSettingsTest, YesGivesAFlatHighDetailGridAsOneStepUndoTakesBack) {
    LoadTerrain(205);
    const Terrain before = terrain;
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    v.Structure = StructureHigh;
    platform.messageAnswers = {MessageResult::Yes};
    ASSERT_TRUE(ApplyTerrainSettings(v, shared, target, platform));
    EXPECT_EQ(terrain.PointsX, 409);
    EXPECT_EQ(terrain.PointsZ, 409);
    EXPECT_EQ(terrain.Heights(408, 408), 1.0f);
    EXPECT_EQ(terrain.Heights(100, 3), 1.0f);
    EXPECT_EQ(mesh.PointsX, 409);
    // The old terrain is not lost: the new grid is a step, and unsaved.
    EXPECT_TRUE(doc.TerrainModified);
    EXPECT_EQ(UndoName(history), "Terrain Settings");
    UndoChange(DocumentDoor{terrain, mesh, doc, history});
    EXPECT_EQ(terrain.PointsX, 205);
    EXPECT_TRUE(terrain.Heights == before.Heights);
    EXPECT_EQ(mesh.PointsX, 205);
    EXPECT_FALSE(doc.TerrainModified);
}

TEST_F(TerrainSettingsTest, TheFirstGridOfAnEmptyEditorIsAFreshDocument) {
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    v.Structure = StructureNormal;
    ASSERT_TRUE(ApplyTerrainSettings(v, shared, target, platform));
    EXPECT_TRUE(doc.TerrainPresent);
    EXPECT_FALSE(doc.TerrainModified);
    EXPECT_FALSE(history.CanUndo);
}

TEST_F(TerrainSettingsTest, CancelAppliesNothingAndKeepsAPendingCustomChange) {
    LoadTerrain(205);
    const Terrain before = terrain;
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    v.Structure = StructureCustom;
    // 300 differs from the terrain's 205 points, which raises the shared flag.
    AcceptCustomCounts({300, 300, true}, terrain, shared, v);
    ASSERT_TRUE(shared.CustomCountsChanged);
    ApplyLandPreset(v, 1);
    platform.messageAnswers = {MessageResult::Cancel};
    EXPECT_FALSE(ApplyTerrainSettings(v, shared, target, platform));
    // The flag has to survive a cancel. If it were lowered here, the second attempt below would
    // not know that a new grid is still wanted.
    EXPECT_TRUE(shared.CustomCountsChanged);
    EXPECT_EQ(terrain.GroundTexture, before.GroundTexture);
    EXPECT_TRUE(terrain.Heights == before.Heights);

    // The same values are applied again without accepting the counts a second time; only the flag
    // that was kept leads to the 300-point grid.
    platform.messageAnswers = {MessageResult::Yes};
    ASSERT_TRUE(ApplyTerrainSettings(v, shared, target, platform));
    EXPECT_FALSE(shared.CustomCountsChanged);
    EXPECT_EQ(terrain.PointsX, 300);
    EXPECT_EQ(terrain.SpacingZ, 1024.0f / 300.0f);
}

TEST_F(TerrainSettingsTest, AGeneratedTerrainOpensAsCustomAndAppliesWithoutAsking) {
    LoadTerrain(256);
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    // 256 points match none of the fixed structures. The count boxes stay empty, and as the shared
    // flag is down they are not read, so the existing grid is kept without a question.
    EXPECT_EQ(v.Structure, StructureCustom);
    EXPECT_TRUE(v.CustomPointsX.empty());
    const Terrain before = terrain;
    ASSERT_TRUE(TerrainSettingsOk(v, true, true, true, shared, target, platform));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(terrain.Heights == before.Heights);
    EXPECT_EQ(terrain.PointsX, 256);
}

TEST_F(TerrainSettingsTest, AcceptingTheTerrainsOwnCountsIsNoChange) {
    LoadTerrain(256);
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    const CustomCounts counts = InitialCustomCounts(terrain);
    EXPECT_EQ(counts.Width, 256);
    EXPECT_TRUE(counts.Same);
    AcceptCustomCounts(counts, terrain, shared, v);
    // The counts are copied into the values as text, but the flag rises only when they differ from
    // the terrain's own.
    EXPECT_FALSE(shared.CustomCountsChanged);
    EXPECT_EQ(v.CustomPointsX, "256");
    ASSERT_TRUE(ApplyTerrainSettings(v, shared, target, platform));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(TerrainSettingsTest, CustomCountsBelowOneFallBackTo205) {
    LoadTerrain(256);
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    v.CustomPointsX = "";
    v.CustomPointsZ = "abc";
    // Set by hand because the texts above did not come through AcceptCustomCounts. Neither holds a
    // number, so each side falls back to 205 by itself.
    shared.CustomCountsChanged = true;
    platform.messageAnswers = {MessageResult::Yes};
    ASSERT_TRUE(ApplyTerrainSettings(v, shared, target, platform));
    EXPECT_EQ(terrain.PointsX, 205);
    EXPECT_EQ(terrain.PointsZ, 205);
}

TEST(TerrainCustomDialog, DistanceLabelsAndTheKeepEqualBox) {
    const struct {
        int32_t points;
        const char* text;
    } cases[] = {{205, "5"}, {228, "4.49"}, {512, "2"}, {32, "32"}, {102, "10.04"}, {409, "2.5"}};
    for (const auto& c : cases) EXPECT_EQ(CustomDistanceText(c.points), c.text) << c.points;

    CustomCounts counts;
    counts.Height = 300;
    // Index 1 is the Height slider. While Same is on, which is how new counts start, Width follows
    // it.
    CustomSliderChanged(counts, 1);
    EXPECT_EQ(counts.Width, 300);
    counts.Same = false;
    counts.Height = 228;
    CustomSliderChanged(counts, 1);
    EXPECT_EQ(counts.Width, 300);

    Terrain uneven;
    uneven.PointsX = 205;
    uneven.PointsZ = 228;
    const CustomCounts opened = InitialCustomCounts(uneven);
    // Same is worked out from the terrain: 205 and 228 differ, so the box opens unticked and
    // moving one slider leaves the other alone.
    EXPECT_FALSE(opened.Same);
    EXPECT_EQ(opened.Height, 228);
    Terrain none;
    EXPECT_EQ(InitialCustomCounts(none).Width, 205);
}

TEST(TerrainTextureBox, ValidityRule) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"teratextures\\GrassTerrain.jpg", true},
        {"MyGround.jpg", true},  // in the application folder, outside teratextures
        {"", false},
        {"C:\\Games\\Ground.jpg", false},
        {"/home/user/Ground.jpg", false},
        {"C:", true},
    };
    // An empty box is invalid by this rule, yet it does not block OK: InvalidTextureMessage has no
    // text for it.
    for (const auto& c : cases) EXPECT_EQ(TextureBoxValid(c.text), c.valid) << c.text;
}

TEST(TerrainTextureBox, OpenStripsTheApplicationFolderWithoutRegardToCase) {
    // Case is ignored only when matching the folder. The remainder keeps its own case, and its
    // slashes become backslashes as in stored texture names.
    EXPECT_EQ(TextureNameFromChosenPath("/Opt/ZQ/TeraTextures/Sub/Rock.jpg", "/opt/zq/"),
              "TeraTextures\\Sub\\Rock.jpg");
    EXPECT_EQ(TextureNameFromChosenPath("C:\\Games\\ZQ\\teratextures\\a.jpg", "c:\\games\\zq\\"),
              "teratextures\\a.jpg");
    // Outside the folder the path stays absolute, and so invalid.
    const std::string outside = TextureNameFromChosenPath("/tmp/pictures/a.jpg", "/opt/zq/");
    EXPECT_EQ(outside, "/tmp/pictures/a.jpg");
    EXPECT_FALSE(TextureBoxValid(outside));
}

TEST_F(TerrainSettingsTest, AnAbsoluteGroundPathIsReportedAndNothingIsApplied) {
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    v.Ground = "/home/user/Ground.jpg";
    v.Water = "D:\\sea.jpg";
    v.WaterEnabled = false;  // an invalid water box is ignored without water
    const std::string message = InvalidTextureMessage(v);
    EXPECT_EQ(message,
              "Textures must be in the TeraTextures folder or a sub-folder of it.\n\n"
              "The Ground Texture is Invalid! (/home/user/Ground.jpg)\n");
    // The message comes before anything is created, so the document still has no terrain
    // afterwards.
    EXPECT_FALSE(TerrainSettingsOk(v, TextureBoxValid(v.Ground), true, false, shared, target, platform));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Invalid Texture");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(doc.TerrainPresent);

    v.WaterEnabled = true;
    EXPECT_NE(InvalidTextureMessage(v).find("The Water Texture is Invalid! (D:\\sea.jpg)\n"), std::string::npos);
}

TEST_F(TerrainSettingsTest, ClearedBoxesApplyGrassAndNoDetail) {
    TerrainSettingsValues v = FillTerrainSettings(terrain, doc);
    v.Ground.clear();
    v.Detail.clear();
    EXPECT_EQ(InvalidTextureMessage(v), "");
    // Ground and detail are passed as invalid because they are empty. OK goes on all the same: the
    // ground falls back to grass, while an empty detail is a permitted choice and stays empty.
    ASSERT_TRUE(TerrainSettingsOk(v, false, false, true, shared, target, platform));
    EXPECT_EQ(terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(terrain.DetailTexture, "");
    EXPECT_TRUE(platform.messages.empty());
}

TEST(TerrainPresets, FileNamesAreWrittenExactly) {
    TerrainSettingsValues v;
    ApplyLandPreset(v, 6);
    EXPECT_EQ(v.Ground, "teratextures\\SandstoneTerrain.jpg");
    // A preset without a detail picture must give an empty name, not the bare folder prefix.
    EXPECT_EQ(v.Detail, "");
    EXPECT_EQ(v.GroundRepeats, 50);
    EXPECT_EQ(v.DetailRepeats, 1);
    ApplyLandPreset(v, 8);
    EXPECT_EQ(v.Ground, "teratextures\\LavarockTerrain.jpg");
    ApplyWaterPreset(v, 1);
    EXPECT_EQ(v.Water, "teratextures\\DeepseaWater.jpg");
    EXPECT_EQ(v.Reflection, 200);
    ApplyWaterPreset(v, 6);
    EXPECT_EQ(v.Water, "teratextures\\BubblesWater.jpg");
    EXPECT_EQ(v.WaterRepeats, 150);
    EXPECT_EQ(v.Reflection, 240);
    // The caption has a capital S in the middle and the file name does not, so one cannot be
    // derived from the other.
    EXPECT_STREQ(LandPresets()[6].caption, "SandStone");
    // The table holds bare file names; ApplyWaterPreset puts the folder in front.
    EXPECT_STREQ(WaterPresets()[3].water, "IceWater.jpg");
}

TEST(TerrainPresets, DefaultTexturesFillOnlyWhatIsMissing) {
    Terrain t;
    ApplyDefaultTextures(t);
    EXPECT_EQ(t.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(t.GroundRepeats, 10.0f);
    EXPECT_EQ(t.DetailTexture, "teratextures\\GrassDetail.jpg");
    EXPECT_EQ(t.DetailRepeats, 150.0f);
    EXPECT_EQ(t.WaterTexture, "teratextures\\TropicalWater.jpg");
    EXPECT_EQ(t.WaterRepeats, 50.0f);
    EXPECT_EQ(t.Reflection, 128);

    Terrain kept;
    kept.GroundTexture = "mine.jpg";
    kept.GroundRepeats = 0.5f;
    kept.DetailRepeats = 3.0f;
    kept.WaterTexture = "sea.jpg";
    kept.Reflection = 7;
    ApplyDefaultTextures(kept);
    EXPECT_EQ(kept.GroundTexture, "mine.jpg");
    // A repeat count of 0.5 is treated as missing and replaced, while the 3 for the detail stays.
    EXPECT_EQ(kept.GroundRepeats, 10.0f);
    // With a ground texture of its own, this terrain keeps its empty detail name, unlike the blank
    // terrain above.
    EXPECT_EQ(kept.DetailTexture, "");
    EXPECT_EQ(kept.DetailRepeats, 3.0f);
    EXPECT_EQ(kept.WaterRepeats, 50.0f);
    EXPECT_EQ(kept.Reflection, 7);
}

TEST(TerrainPresets, LoadedRepeatsAreClampedOntoTheSliders) {
    Terrain t;
    t.PointsX = t.PointsZ = 102;
    t.GroundRepeats = 1000.0f;
    t.DetailRepeats = 0.2f;
    t.WaterRepeats = 30.5f;
    DocumentState doc;
    doc.TerrainPresent = true;
    const TerrainSettingsValues v = FillTerrainSettings(t, doc);
    EXPECT_EQ(v.Structure, StructureLow);
    // Slider values are whole numbers from 1 to 255, so 1000 is cut to 255 and 0.2 is raised to 1.
    EXPECT_EQ(v.GroundRepeats, 255);
    EXPECT_EQ(v.DetailRepeats, 1);
    // By the same rule 31.5 would become 32.
    EXPECT_EQ(v.WaterRepeats, 30);  // ties to even
}

}  // namespace
}  // namespace zq
