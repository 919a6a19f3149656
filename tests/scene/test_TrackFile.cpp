#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>

#include "Fixture.h"
#include "scene/ChunkIO.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackChunks.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using fixture::Bytes;
using fixture::SampleTrack;
using fixture::TrackOptions;

// Uses EXPECT and not ASSERT because ASSERT needs a function that returns void. After a failed
// decode the test is marked as failed but goes on with whatever the data holds.
TrackData Decode(const Bytes& bytes) {
    TrackData d;
    EXPECT_TRUE(DecodeTrack(bytes, d));
    return d;
}

Bytes Encode(TrackData& d) {
    FileBuffer out;
    EXPECT_TRUE(EncodeTrack(d, out));
    return out;
}

TEST(TrackFile, DecodesEveryRecordOfTheSample) {
    TrackData d = Decode(SampleTrack());
    EXPECT_EQ(d.Header.Version, (std::array<uint8_t, 4>{1, 3, 0, 0}));
    EXPECT_EQ(d.Track.Style, 4);
    EXPECT_EQ(d.Track.HeaderValue, 77);
    ASSERT_EQ(d.Track.Entries.size(), 2u);
    EXPECT_EQ(d.Track.Entries[1].Name, "Train B");
    EXPECT_TRUE(d.Track.Entries[1].Flag);
    EXPECT_EQ(d.Track.Entries[0].Colours[1], 0x204060);
    EXPECT_EQ(d.Track.TrackColours[7], 0x081018);
    EXPECT_EQ(d.Info.Text, "A sample coaster");

    ASSERT_EQ(d.Vertices.size(), 5u);
    EXPECT_EQ(d.Vertices[2].Position, (Vector3D{40, 20, 40}));
    EXPECT_EQ(d.Vertices[2].HandleIn, (Vector3D{35, 20, 35}));
    EXPECT_EQ(d.Vertices[2].HandleOut, (Vector3D{45, 20, 45}));
    EXPECT_FLOAT_EQ(d.Vertices[3].Roll, 0.3f);
    EXPECT_TRUE(d.Vertices[0].VertexFlagC);
    EXPECT_TRUE(d.Vertices[1].VertexFlagA);

    EXPECT_TRUE(d.Segments.ClosedCircuit);
    ASSERT_EQ(d.Segments.Segments.size(), 5u);
    // The sample starts with a station, so the types are not in numeric order. The loop also
    // checks the block lengths indirectly: one wrong length would put every later segment out of
    // step.
    const int32_t types[5] = {1, 0, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Segments.Segments[i].SegmentType, types[i]);
    const SegmentBlock& station = d.Segments.Segments[0].Block;
    EXPECT_EQ(station.Singles, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(station.Bytes, (std::vector<uint8_t>{0x7F, 0xC3, 9}));
    EXPECT_EQ(station.Booleans, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(d.Segments.Segments[4].Block.Singles.back(), 13.5f);

    ASSERT_EQ(d.Foundations.size(), 2u);
    EXPECT_EQ(d.Foundations[1].Position, (Vector3D{10, 0, 5}));
    ASSERT_EQ(d.ConnectorLists.size(), 5u);
    ASSERT_EQ(d.ConnectorLists[0].Connectors.size(), 2u);
    EXPECT_EQ(d.ConnectorLists[2].Connectors[0].ConnectorType, 2);
    EXPECT_FLOAT_EQ(d.ConnectorLists[0].Connectors[1].Fraction, 0.5f);
    EXPECT_EQ(d.FreeNodes.size(), 4u);
    ASSERT_EQ(d.Tubes.size(), 3u);
    EXPECT_EQ(d.Tubes[2].EndA.Kind, TubeEndRailConnector);
    EXPECT_EQ(d.Tubes[2].EndA.ListIndex, 2);
    EXPECT_EQ(d.Tubes[1].Value2, -3);
    ASSERT_EQ(d.Catwalks.size(), 2u);
    EXPECT_EQ(d.Catwalks[0].Nodes, (std::array<int32_t, 4>{0, 1, 2, 3}));
    // One catwalk has extra data and the other has none, so the variable-length tail is read both
    // filled and empty.
    EXPECT_EQ(d.Catwalks[0].Extra.size(), 3u);
    EXPECT_EQ(d.Catwalks[1].Extra.size(), 0u);

    ASSERT_EQ(d.Trees.size(), 2u);
    EXPECT_EQ(d.Trees[1].Kind, 2);
    EXPECT_FLOAT_EQ(d.Trees[1].RandomValue, 0.6f);
    ASSERT_EQ(d.SceneObjects.size(), 1u);
    EXPECT_EQ(d.SceneObjects[0].Text2, "model\\bench.x");
    EXPECT_EQ(d.SceneObjects[0].Values[14], 7.0f);
    // The accented letter is the single byte E9. Texts keep their bytes as they are in the file; a
    // conversion to UTF-8 would give two bytes here.
    EXPECT_EQ(d.Env.Text2, "Caf\xE9");

    ASSERT_TRUE(d.Terra.Present);
    EXPECT_EQ(d.Terra.PointsX, 3);
    EXPECT_EQ(d.Terra.PointsZ, 2);
    EXPECT_EQ(d.Terra.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_TRUE(d.Terra.WaterEnabled);
    EXPECT_EQ(d.Terra.Reflection, 128);
    EXPECT_EQ(d.Terra.Heights(1, 2), 12.25f);
    EXPECT_EQ(d.Terra.Heights(1, 3), 0.0f);  // spare column
}

// Comparing bytes is stricter than comparing fields, since it also covers data that the decoder
// keeps without interpreting it.
TEST(TrackFile, FilesInTheEditorsOwnFormReencodeByteForByte) {
    for (const bool terrain : {true, false}) {
        TrackOptions opt;
        opt.withTerrain = terrain;
        opt.catwalkExtraFill = 0xAB;  // kept, not zeroed
        const Bytes original = SampleTrack(opt);
        TrackData d = Decode(original);
        EXPECT_EQ(Encode(d), original) << "terrain " << terrain;
    }
}

// One departure from the form the editor writes. The options differ from the defaults in a single
// setting, whose effect must be gone after a save.
struct NormaliseCase {
    const char* name;
    TrackOptions odd;
};

class Normalise : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalise, SavesInNormalisedForm) {
    const Bytes odd = SampleTrack(GetParam().odd);
    TrackData d = Decode(odd);
    // All cases are compared with the same plain sample, so the odd spelling must neither change a
    // value nor leave a trace in the output.
    EXPECT_EQ(Encode(d), SampleTrack()) << GetParam().name;
}

// Takes a plain function pointer, to which a lambda without captures converts, so each case can
// set its one option inside the initialiser list.
TrackOptions With(void (*set)(TrackOptions&)) {
    TrackOptions o;
    set(o);
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normalise,
    ::testing::Values(NormaliseCase{"booleans 0x01", With([](TrackOptions& o) { o.trueByte = 0x01; })},
                      NormaliseCase{"colour top byte", With([](TrackOptions& o) { o.colourTopByte = 0x5A; })},
                      NormaliseCase{"lower-case tags", With([](TrackOptions& o) { o.lowerCaseTags = true; })},
                      NormaliseCase{"foreign chunk dropped", With([](TrackOptions& o) { o.foreignChunk = true; })}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "booleans
        // 0x01" becomes "booleans_0x01".
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// Offset of the first chunk with `tag` in file order.
std::size_t FindTag(const Bytes& b, const char* tag) {
    // A plain byte scan, so it also finds text inside a chunk, which the "Trai" case below relies
    // on. Adding 4 to i, instead of taking 4 from the size, keeps the unsigned test from wrapping
    // when the buffer is shorter than a tag.
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return std::string::npos;
}

// Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by 24
// would not fit a signed int. Bytes 00 00 01 54 give 340. The caller must make sure that four
// bytes exist from this offset on.
int32_t BigEndianAt(const Bytes& b, std::size_t at) {
    return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                                b[at + 3]);
}

TEST(TrackFile, SizeFieldsFollowTheSizeRules) {
    TrackData d = Decode(SampleTrack());
    const Bytes out = Encode(d);
    // Five vertices: 40 + 5 x 60.
    EXPECT_EQ(BigEndianAt(out, FindTag(out, "BEZR") + 4), 340);
    EXPECT_EQ(BezrSize(d.Vertices), 340);
    // The ZYNT size covers everything after its size field.
    EXPECT_EQ(BigEndianAt(out, 4), static_cast<int32_t>(out.size()) - 8);

    SegmentList stationAndNormal;
    stationAndNormal.Segments.resize(2);
    stationAndNormal.Segments[0].SegmentType = SegmentStation;
    EXPECT_EQ(SegmSize(stationAndNormal), 241);
    FileBuffer segm;
    ChunkWriter w(segm);
    stationAndNormal.Size = 241;
    WriteSegmChunk(w, stationAndNormal);
    EXPECT_EQ(segm.size(), 8u + 241u);

    // 3 x 2 points, texture names of 1, 0 and 2 characters.
    const Bytes teraBytes = fixture::TerraChunk(3, 2, "g", "", "ww").Serialize();
    TerrainChunk tera;
    ASSERT_TRUE(ReadTerrainFileBytes(teraBytes, tera));
    EXPECT_EQ(TeraSize(tera), 108);
    FileBuffer file;
    EncodeTerrainFile(tera, file);
    EXPECT_EQ(file.size(), 116u);
    EXPECT_EQ(BigEndianAt(file, 4), 108);
    EXPECT_EQ(file, teraBytes);
}

TEST(TrackFile, EachSegmentTypeWritesItsBlockLength) {
    // Pairs of segment type and block length. Type 0 has an empty block but still writes its
    // length field, while -1 marks an unknown type, which writes neither length nor block.
    const int32_t lengths[6][2] = {{0, 0}, {1, 126}, {2, 36}, {3, 28}, {4, 50}, {7, -1}};
    for (const auto& [type, length] : lengths) {
        SegmentList one;
        one.Segments.resize(1);
        one.Segments[0].SegmentType = type;
        FileBuffer out;
        ChunkWriter w(out);
        // Size keeps its default here, so the number of bytes written must come from the segments
        // themselves.
        WriteSegmChunk(w, one);
        // For type 2 this is 8 + 41 + 33 + 4 + 36 = 122.
        const std::size_t expected = 8 + 41 + 33 + (length >= 0 ? 4 + static_cast<std::size_t>(length) : 0);
        EXPECT_EQ(out.size(), expected) << "type " << type;
        EXPECT_EQ(SegmSize(one) + 8, static_cast<int64_t>(expected)) << "type " << type;
    }
}

TEST(TrackFile, TerrainChunkOnlyWhenPresentBetweenScobAndEnvc) {
    TrackData d = Decode(SampleTrack());
    Bytes with = Encode(d);
    // The child count follows the tag, the size and 20 bytes of the chunk's own data: 4 + 4 + 20 =
    // 28. It must go down by one when the terrain is left out, or a reader would look for a chunk
    // that is not there.
    EXPECT_EQ(BigEndianAt(with, 28), 4);  // ZYNT child count
    EXPECT_LT(FindTag(with, "SCOB"), FindTag(with, "TERA"));
    EXPECT_LT(FindTag(with, "TERA"), FindTag(with, "ENVC"));

    d.Terra.Present = false;
    Bytes without = Encode(d);
    EXPECT_EQ(BigEndianAt(without, 28), 3);
    EXPECT_EQ(FindTag(without, "TERA"), std::string::npos);
    TrackData again = Decode(without);
    EXPECT_FALSE(again.Terra.Present);
}

TEST(TrackFile, TerrainChunkWhoseGridLacksPointsIsNotWritten) {
    TrackData d = Decode(SampleTrack());
    d.Terra.PointsX = 50;  // counts changed without a grid to match
    FileBuffer out;
    // The grid still has room for 3 columns, so writing 50 would read beyond it. Both encoders
    // have to compare the counts with the grid before they write.
    EXPECT_FALSE(EncodeTrack(d, out));
    EXPECT_FALSE(EncodeTerrainFile(d.Terra, out));

    TerrainChunk absent;  // no terrain at all: nothing to write
    EXPECT_FALSE(EncodeTerrainFile(absent, out));
}

TEST(TrackFile, ZeroChildrenGivesEmptyDataAndSuccess) {
    fixture::Chunk zynt("ZYNT");
    zynt.own.zeros(20);
    TrackData d;
    // Old content must not survive a successful decode, even when the file brings nothing to
    // replace it.
    d.Info.Text = "stale";
    EXPECT_TRUE(DecodeTrack(zynt.Serialize(), d));
    EXPECT_TRUE(d.Info.Text.empty());
    EXPECT_TRUE(d.Vertices.empty());
}

TEST(TrackFile, ChunksAreFoundByTagWhateverTheirNesting) {
    // Every chunk a direct child of ZYNT, in another order: still accepted.
    fixture::Chunk zynt("ZYNT");
    zynt.own.zeros(20);
    fixture::Chunk info("INFO");
    info.own.zeros(16).text("flat");
    fixture::Chunk bezr("bezr");
    // With no vertices the chunk has only its fixed 40 bytes: 16, the count of 4, another 16 and
    // the child count of 4.
    bezr.own.zeros(16).i32(0).zeros(16);
    zynt.Add(bezr).Add(info);
    TrackData d;
    ASSERT_TRUE(DecodeTrack(zynt.Serialize(), d));
    EXPECT_EQ(d.Info.Text, "flat");
}

TEST(TrackFile, UnknownSegmentTypeRoundTripsAsCommonPartOnly) {
    TrackData d = Decode(SampleTrack());
    // This segment was a normal one. Its new type has no block, so the reader must not expect one
    // either; otherwise segment 2 would be read from the wrong place and would not come back as a
    // lift.
    d.Segments.Segments[1].SegmentType = 9;
    const Bytes out = Encode(d);
    TrackData again = Decode(out);
    ASSERT_EQ(again.Segments.Segments.size(), 5u);
    EXPECT_EQ(again.Segments.Segments[1].SegmentType, 9);
    EXPECT_EQ(again.Segments.Segments[2].SegmentType, SegmentLift);
    EXPECT_EQ(Encode(again), out);
}

// ------------------------------------------------------------ the path checks

class TrackPaths : public ::testing::Test {
protected:
    // GoogleTest creates a new fixture object for each test, so the buffer carries nothing over.
    // The entry count in the failed-save test needs a folder that holds nothing but what that test
    // puts there.
    void SetUp() override { dir = fixture::TempDir("paths"); }
    std::string dir;
    FileBuffer buffer;
};

TEST_F(TrackPaths, ExtensionIsCheckedIgnoringCaseBeforeReading) {
    const Bytes bytes = SampleTrack();
    TrackData d;
    EXPECT_TRUE(LoadTrack(fixture::WriteFile(dir + "/Track.ZYTRACK", bytes), d, buffer));
    EXPECT_EQ(d.Vertices.size(), 5u);
    EXPECT_EQ(buffer.size(), 1u);  // released after the load

    // Refused before reading: what was loaded stays.
    EXPECT_FALSE(LoadTrack(fixture::WriteFile(dir + "/Track.bin", bytes), d, buffer));
    EXPECT_EQ(d.Vertices.size(), 5u);
    // A missing file and an empty path fail before the data is cleared, just like a wrong
    // extension.
    EXPECT_FALSE(LoadTrack(dir + "/missing.zytrack", d, buffer));
    EXPECT_FALSE(LoadTrack("", d, buffer));
    EXPECT_EQ(d.Vertices.size(), 5u);

    // A wrong first tag is found after the data was cleared.
    Bytes wrong = bytes;
    wrong[0] = 'X';
    EXPECT_FALSE(LoadTrack(fixture::WriteFile(dir + "/wrong.zytrack", wrong), d, buffer));
    EXPECT_TRUE(d.Vertices.empty());
}

TEST_F(TrackPaths, SaveAppendsTheExtensionWhenMissing) {
    TrackData d = Decode(SampleTrack());
    ASSERT_TRUE(SaveTrack(dir + "/saved", d, buffer));
    EXPECT_TRUE(FileExists(dir + "/saved.zytrack"));
    EXPECT_EQ(fixture::ReadFile(dir + "/saved.zytrack"), SampleTrack());
    // The extension is matched without regard to case, so this name is used as it stands and gets
    // no second extension.
    ASSERT_TRUE(SaveTrack(dir + "/kept.ZYTRACK", d, buffer));
    EXPECT_TRUE(FileExists(dir + "/kept.ZYTRACK"));
}

TEST_F(TrackPaths, FailedSaveReportsAndLeavesTheOldFileIntact) {
    TrackData d = Decode(SampleTrack());
    // The folder does not exist: nothing can be created.
    Status saved = SaveTrack(dir + "/no/such/folder/t.zytrack", d, buffer);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Path(), dir + "/no/such/folder/t.zytrack");
    EXPECT_FALSE(saved.Message().empty());

    // The target is a folder: the rename fails, the folder and its file stay.
    const std::string target = dir + "/busy.zytrack";
    std::filesystem::create_directory(target);
    fixture::WriteFile(target + "/inside", {1, 2, 3});
    saved = SaveTrack(target, d, buffer);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Message().empty());
    EXPECT_EQ(fixture::ReadFile(target + "/inside"), (Bytes{1, 2, 3}));
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

// ------------------------------------------------------------ damaged files

TEST(DamagedTrack, EveryTruncationIsRefused) {
    // Runs from an empty file up to one byte short of the full length, so cuts fall inside tags,
    // sizes, counts and values as well as between chunks.
    const Bytes full = SampleTrack();
    for (std::size_t n = 0; n < full.size(); ++n) {
        TrackData d;
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(DecodeTrack(cut, d)) << "cut at " << n;
        // A refusal leaves no partial track behind, even when the cut comes after a complete
        // vertex chunk.
        EXPECT_TRUE(d.Vertices.empty());
    }
}

// Peak resident memory of the process, which Linux reports in kilobytes. The value never falls, so
// the difference between two readings shows a rise even if the memory has been given back in the
// meantime.
long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct DamageCase {
    const char* name;
    const char* tag;     // chunk whose field is changed
    // May be negative: -4 from the text "Trai" reaches the length field in front of that name.
    int offset;  // from the start of the chunk (its tag)
    int32_t value;
};

class DamagedTrackCounts : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTrackCounts, RefusedWithoutLargeAllocation) {
    const DamageCase c = GetParam();
    TrackOptions opt;
    // Adds the XTRA chunk that two of the cases damage; without it their tag would not be found.
    opt.foreignChunk = true;
    Bytes b = SampleTrack(opt);
    const std::size_t at = FindTag(b, c.tag);
    ASSERT_NE(at, std::string::npos);
    const uint32_t v = static_cast<uint32_t>(c.value);
    // Overwrites the field with the highest byte first, as the file stores it: 0x10000 becomes 00
    // 01 00 00.
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(c.offset + k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
    const long before = PeakKilobytes();
    TrackData d;
    EXPECT_FALSE(DecodeTrack(b, d)) << c.name;
    // The limit is 64 MB. Reserving room for 0x7FFFFFFF vertices of 60 bytes would take about 128
    // GB, so a count has to be checked against the bytes that remain before anything is allocated.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << c.name;  // nothing near count x item size
}

// Offset 8 is the first field after tag and size. In INFO the child count is at 44: 8, then 16
// bytes, a text length of 4 and the 16 characters of the sample text, so changing that text moves
// it. The values also aim at overflow: 0x40000000 lists of at least 4 bytes each come to 2^32,
// which wraps to 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTrackCounts,
    ::testing::Values(DamageCase{"vertex_count", "BEZR", 24, 0x7FFFFFFF},
                      DamageCase{"segment_count", "SEGM", 8, 0x10000000},
                      DamageCase{"entry_count", "TRCK", 12, 0x7FFFFFFF},
                      DamageCase{"entry_name_length", "Trai", -4, 0x7FFFFFF0},
                      DamageCase{"connector_lists", "RASC", 24, 0x40000000},
                      DamageCase{"connectors_in_list", "RASC", 28, 0x7FFFFFFF},
                      DamageCase{"catwalk_extra_negative", "CATW", 52, -8},
                      DamageCase{"catwalk_extra_huge", "CATW", 52, 0x7FFFFFFF},
                      DamageCase{"tree_count", "SCEN", 24, 0x7FFFFFFF},
                      DamageCase{"scene_object_text", "SCOB", 28, 0x7FFFFFFF},
                      DamageCase{"terrain_points_x", "TERA", 8, 0x10000},
                      DamageCase{"terrain_points_overflow", "TERA", 8, 0x7FFFFFFF},
                      DamageCase{"terrain_points_zero", "TERA", 12, 0},
                      DamageCase{"terrain_points_negative", "TERA", 8, -3},
                      DamageCase{"foreign_size_negative", "XTRA", 4, -100},
                      DamageCase{"foreign_size_past_end", "XTRA", 4, 0x7FFFFFFF},
                      DamageCase{"root_children_endless", "ZYNT", 28, 0x7FFFFFFF},
                      DamageCase{"child_count_endless", "INFO", 44, 0x7FFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedTrack, RandomCorruptionNeverCrashesAndWhatLoadsIsStable) {
    const Bytes original = SampleTrack();
    // The fixed seed makes every run try the same damage, so a failing round can be repeated.
    std::mt19937 rng(20261218);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = original;
        const int flips = 1 + static_cast<int>(rng() % 4);
        // Since C++17 the right side of an assignment is evaluated first, so the new byte is drawn
        // before its position and the sequence is the same everywhere.
        for (int k = 0; k < flips; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        TrackData d;
        // A refusal is a valid outcome here; only accepted files have to meet the checks below.
        if (!DecodeTrack(b, d)) continue;
        ++accepted;
        // What the editor accepted, it writes, and what it writes it reads back the same.
        FileBuffer once, twice;
        ASSERT_TRUE(EncodeTrack(d, once));
        TrackData again;
        ASSERT_TRUE(DecodeTrack(once, again));
        ASSERT_TRUE(EncodeTrack(again, twice));
        // The first output is compared with the second and not with the damaged input, because
        // saving normalises and may rightly differ from what was read.
        ASSERT_EQ(once, twice);
    }
    // If every round were refused, the checks in the loop would never run and the test would pass
    // without proving anything.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace zq
