// Damaged files that claim huge counts: every reader must refuse them without
// first allocating what the counts ask for. Each case runs in a child process
// of its own so that its peak memory can be measured alone.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "exchange/HeightData.h"
#include "exchange/ImportGrid.h"
#include "exchange/Terragen.h"
#include "picture/PngWrite.h"
#include "picture/cDIBSection.h"
#include "picture/mPictureLoader.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

// AddressSanitizer and ThreadSanitizer both reserve address space of their
// own (and fail a gigabyte asked for), so no address-space cap is set under
// either.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZQ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZQ_UNDER_ASAN 1
#endif
#endif

namespace zq {
namespace {

using fixture::Bytes;

// A damaged file may cost at most this much memory above what reading an
// empty file costs.
constexpr long kBoundKb = 64 * 1024;

enum class Reader {
    Track,
    TrackTerrainScan,
    TerrainFile,
    Terragen,
    Targa,
    GreyTarga,          // as height data
    PngHeights,         // as height data
    ReservesAGigabyte,  // checks the harness: memory asked for and never touched
};

bool Read(Reader reader, const Bytes& bytes) {
    switch (reader) {
        case Reader::Track: {
            TrackData data;
            return DecodeTrack(bytes, data);
        }
        case Reader::TrackTerrainScan: {
            TerrainChunk chunk;
            return ReadTerrainFromTrackBytes(bytes, chunk).IsOk();
        }
        case Reader::TerrainFile: {
            TerrainChunk chunk;
            return ReadTerrainFileBytes(bytes, chunk).IsOk();
        }
        case Reader::Terragen: {
            ImportGrid grid;
            return ReadTerragenBytes(bytes, grid).IsOk();
        }
        case Reader::Targa: {
            cDIBSection image;
            return ReadTarga(bytes, image) == 0;
        }
        case Reader::GreyTarga: {
            GridSource grid;
            return ReadGreyTarga(bytes, grid).IsOk();
        }
        case Reader::PngHeights: {
            GridSource grid;
            return ReadPngHeights(bytes, grid).IsOk();
        }
        case Reader::ReservesAGigabyte: {
            std::vector<uint8_t> greedy;
            greedy.reserve(std::size_t{1} << 30);
            return !bytes.empty() && greedy.capacity() > 0;
        }
    }
    return false;
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
    return -1;
}

struct ChildResult {
    bool ran = false;        // the child reported back
    bool accepted = false;   // the reader took the file
    bool outOfMemory = false;
    long peakKb = 0;         // peak resident memory while reading
};

// Runs the reader in a child. The child's peak is reset first, so what the
// parent had touched before does not count; outside the sanitizers the
// child's address space is also capped, so that even memory reserved and
// never touched is caught (as an allocation failure).
ChildResult ReadInChild(Reader reader, const Bytes& bytes) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::close(pipeFds[0]);
        // Free heap the parent kept resident would hide the reader's
        // allocations from the peak: hand it back first.
        ::malloc_trim(0);
        if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
#ifndef ZQ_UNDER_ASAN
        const long sizeKb = StatusKb("VmSize");
        if (sizeKb > 0) {
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(sizeKb + 2 * kBoundKb) * 1024;
            ::setrlimit(RLIMIT_AS, &cap);
        }
#endif
        long report[3] = {0, 0, 0};
        try {
            report[0] = Read(reader, bytes) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            report[1] = 1;
        }
        report[2] = StatusKb("VmHWM");
        const ssize_t put = ::write(pipeFds[1], report, sizeof report);
        ::_exit(put == static_cast<ssize_t>(sizeof report) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    long report[3] = {0, 0, 0};
    const ssize_t got = ::read(pipeFds[0], report, sizeof report);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildResult result;
    result.ran = got == static_cast<ssize_t>(sizeof report) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.accepted = report[0] != 0;
    result.outOfMemory = report[1] != 0;
    result.peakKb = report[2];
    return result;
}

// --------------------------------------------------------------- damaged files

void PutBE32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::size_t FindTag(const Bytes& b, const char* tag) {
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], tag, 4) == 0) return i;
    ADD_FAILURE() << "no " << tag << " in the sample";
    return 0;
}

// The sample track with the 32-bit field `offset` bytes after `tag`'s first
// byte set to `value`.
Bytes TrackWith(const char* tag, std::size_t offset, uint32_t value) {
    Bytes b = fixture::SampleTrack();
    PutBE32(b, FindTag(b, tag) + offset, value);
    return b;
}

Bytes TrackWithGrid(uint32_t pointsX, uint32_t pointsZ) {
    Bytes b = fixture::SampleTrack();
    const std::size_t tera = FindTag(b, "TERA");
    PutBE32(b, tera + 8, pointsX);
    PutBE32(b, tera + 12, pointsZ);
    return b;
}

Bytes TerrainFileWith(std::size_t offset, uint32_t value) {
    Bytes b = fixture::TerraChunk(3, 2).Serialize();
    PutBE32(b, offset, value);
    return b;
}

Bytes TerrainFileWithGrid(uint32_t pointsX, uint32_t pointsZ) {
    Bytes b = TerrainFileWith(8, pointsX);
    PutBE32(b, 12, pointsZ);
    return b;
}

void PutLE(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A Terragen file whose header claims the given counts (a negative value
// leaves the chunk out), followed by a few samples.
Bytes TerragenWith(int32_t size, int64_t pointsX, int64_t pointsZ) {
    Bytes b;
    auto tag = [&](const std::string& t) {
        for (const char c : t) b.push_back(static_cast<uint8_t>(c));
    };
    tag("TERRAGENTERRAIN ");
    if (size >= 0) {
        tag("SIZE");
        PutLE(b, static_cast<uint32_t>(size), 2);
        PutLE(b, 0, 2);
    }
    if (pointsX >= 0) {
        tag("XPTS");
        PutLE(b, static_cast<uint32_t>(pointsX), 4);
    }
    if (pointsZ >= 0) {
        tag("YPTS");
        PutLE(b, static_cast<uint32_t>(pointsZ), 4);
    }
    tag("ALTW");
    PutLE(b, 256, 2);
    PutLE(b, 0, 2);
    b.insert(b.end(), 64, 0x11);
    return b;
}

Bytes TargaWith(uint8_t type, uint8_t bits, uint16_t width, uint16_t height, std::size_t dataBytes) {
    Bytes b(18, 0);
    b[2] = type;
    b[12] = static_cast<uint8_t>(width);
    b[13] = static_cast<uint8_t>(width >> 8);
    b[14] = static_cast<uint8_t>(height);
    b[15] = static_cast<uint8_t>(height >> 8);
    b[16] = bits;
    for (std::size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<uint8_t>(i % 2 ? 0xFF : 0x83));
    return b;
}

struct Damaged {
    std::string name;
    Reader reader;
    Bytes bytes;
    bool mustRefuse = true;  // false: a field the reader may ignore; only the memory bound holds
};

void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

std::vector<Damaged> DamagedFiles() {
    std::vector<Damaged> cases;
    // Every count and text length of the track, at a few huge values.
    struct Field {
        const char* name;
        const char* tag;
        std::size_t offset;
        bool mustRefuse = true;
    };
    const Field fields[] = {
        {"TrainEntries", "TRCK", 12},   {"TrainName", "TRCK", 28},      {"InfoText", "INFO", 24},
        {"Vertices", "BEZR", 24},       {"Segments", "SEGM", 8},        {"Foundations", "FUND", 24},
        {"RailConnectorLists", "RASC", 24}, {"RailConnectors", "RASC", 28}, {"FreeNodes", "FREN", 24},
        {"Tubes", "TUBE", 24},          {"Catwalks", "CATW", 24},       {"CatwalkExtra", "CATW", 52},
        {"Trees", "SCEN", 24},          {"SceneObjects", "SCOB", 24},   {"SceneObjectName", "SCOB", 28},
        {"SkyText", "ENVC", 24},        {"GroundTextureName", "TERA", 24}, 
        // The sizes of known chunks are not what the reader walks by, and a
        // header whose child count is below 0 reads as one without children.
        {"ZyntSize", "ZYNT", 4, false}, {"ZyntChildren", "ZYNT", 28, false},
    };
    const std::pair<const char*, uint32_t> values[] = {
        {"Max", 0x7FFFFFFFu}, {"Minus1", 0xFFFFFFFFu}, {"Big", 0x01000000u}};
    for (const Field& f : fields)
        for (const auto& [valueName, value] : values)
            cases.push_back({std::string("Track") + f.name + valueName, Reader::Track, TrackWith(f.tag, f.offset, value),
                             f.mustRefuse});

    const std::pair<uint32_t, uint32_t> grids[] = {{0x7FFFFFFFu, 0x7FFFFFFFu}, {65536, 65536}, {46341, 46341},
                                                   {1, 0x7FFFFFFFu},         {0x7FFFFFFFu, 2}, {8192, 8192}};
    for (const auto& [x, z] : grids) {
        const std::string size = std::to_string(x) + "x" + std::to_string(z);
        cases.push_back({"TrackGrid" + size, Reader::Track, TrackWithGrid(x, z)});
        cases.push_back({"TrackScanGrid" + size, Reader::TrackTerrainScan, TrackWithGrid(x, z)});
        cases.push_back({"TerrainFileGrid" + size, Reader::TerrainFile, TerrainFileWithGrid(x, z)});
    }
    cases.push_back({"TerrainFileGroundName", Reader::TerrainFile, TerrainFileWith(24, 0x7FFFFFFFu)});
    cases.push_back({"TerrainFileChunkSize", Reader::TerrainFile, TerrainFileWith(4, 0x7FFFFFFFu), false});

    cases.push_back({"TerragenSizeOnly", Reader::Terragen, TerragenWith(32767, -1, -1)});
    cases.push_back({"TerragenHugePoints", Reader::Terragen, TerragenWith(-1, 0x7FFFFFFF, 0x7FFFFFFF)});
    cases.push_back({"TerragenPointsOverflow", Reader::Terragen, TerragenWith(-1, 65536, 65536)});
    cases.push_back({"TerragenOneTallColumn", Reader::Terragen, TerragenWith(-1, 1, 0x7FFFFFFF)});
    cases.push_back({"TerragenSizeWithWideRows", Reader::Terragen, TerragenWith(32767, 0x7FFFFFFF, -1)});

    cases.push_back({"TargaRaw24", Reader::Targa, TargaWith(2, 24, 65535, 65535, 100)});
    cases.push_back({"TargaRaw32", Reader::Targa, TargaWith(2, 32, 65535, 65535, 100)});
    cases.push_back({"TargaRle24", Reader::Targa, TargaWith(10, 24, 65535, 65535, 100)});
    cases.push_back({"TargaRle32", Reader::Targa, TargaWith(10, 32, 65535, 65535, 100)});
    cases.push_back({"TargaRleMidSize", Reader::Targa, TargaWith(10, 24, 4000, 4000, 100)});
    cases.push_back({"TargaHeaderOnly", Reader::Targa, TargaWith(2, 24, 65535, 65535, 0)});
    // Four megabytes of runs make a quarter of a billion pixels: a cap, not
    // the bytes present, has to refuse them.
    cases.push_back({"TargaRleQuarterBillion", Reader::Targa, TargaWith(10, 24, 16384, 16384, 4u << 20)});
    cases.push_back({"GreyTargaRleQuarterBillion", Reader::GreyTarga, TargaWith(11, 8, 16384, 16384, 4u << 20)});
    cases.push_back({"GreyTargaRaw", Reader::GreyTarga, TargaWith(3, 8, 65535, 65535, 100)});
    cases.push_back({"GreyTargaRle", Reader::GreyTarga, TargaWith(11, 8, 65535, 65535, 100)});
    return cases;
}

class MemoryBounds : public ::testing::TestWithParam<Damaged> {};

TEST_P(MemoryBounds, TheReaderRefusesWithoutAllocatingTheCounts) {
    const Damaged& c = GetParam();
    const ChildResult baseline = ReadInChild(c.reader, {});
    ASSERT_TRUE(baseline.ran);
    ASSERT_FALSE(baseline.accepted);

    const ChildResult damaged = ReadInChild(c.reader, c.bytes);
    ASSERT_TRUE(damaged.ran) << "the reader's process died";
    EXPECT_FALSE(damaged.outOfMemory) << "the reader asked for more memory than the file could hold";
    if (c.mustRefuse) {
        EXPECT_FALSE(damaged.accepted);
    }
    EXPECT_LT(damaged.peakKb - baseline.peakKb, kBoundKb)
        << "peak " << damaged.peakKb << " kB against " << baseline.peakKb << " kB for an empty file";
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, MemoryBounds, ::testing::ValuesIn(DamagedFiles()),
                         [](const ::testing::TestParamInfo<Damaged>& info) { return info.param.name; });

// The largest grey run-length Targa there is, 65535 x 65535 pixels in 67 MB
// of runs (which once ended the editor with std::bad_alloc), is refused
// without its size being allocated.
TEST(MemoryBoundsHeights, TheLargestRunLengthGreyTargaIsRefused) {
    const Bytes huge = TargaWith(11, 8, 65535, 65535, (65535ull * 65535 + 127) / 128 * 2);
    const ChildResult baseline = ReadInChild(Reader::GreyTarga, {});
    const ChildResult read = ReadInChild(Reader::GreyTarga, huge);
    ASSERT_TRUE(baseline.ran && read.ran) << "the reader's process died";
    EXPECT_FALSE(read.accepted);
    EXPECT_FALSE(read.outOfMemory);
    EXPECT_LT(read.peakKb - baseline.peakKb, kBoundKb);
    // Refused for its size, before anything of it is allocated (a failed
    // allocation would be refused too, but only after asking for 17 GB).
    GridSource grid;
    const Status refused = ReadGreyTarga(huge, grid);
    EXPECT_NE(refused.Message().find("more than this import holds in memory"), std::string::npos) << refused.Message();
}

// A whole picture the reader takes (8192 x 8192, within its cap) that the
// machine has no memory left for: a refusal, never the end of the program.
TEST(MemoryBoundsHeights, APictureTheMachineHasNoMemoryForIsRefused) {
#ifdef ZQ_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves its own address space; no cap is set under it";
#else
    const std::vector<uint8_t> grey(std::size_t{8192} * 8192, 40);
    const Result<std::vector<uint8_t> > png = EncodePng(PngPicture::Grey8(8192, 8192, grey));
    ASSERT_TRUE(png);
    const ChildResult read = ReadInChild(Reader::PngHeights, *png);
    ASSERT_TRUE(read.ran) << "the reader's process died";
    EXPECT_FALSE(read.outOfMemory) << "std::bad_alloc left the reader";
    EXPECT_FALSE(read.accepted);
#endif
}

// The measurement itself: a reader given a real, large file shows its cost,
// so a bound that never moves cannot pass for a proof.
TEST(MemoryBoundsMeasure, ALargeValidTerrainIsSeenInThePeak) {
    const Bytes large = fixture::TerraChunk(2049, 2049).Serialize();  // 16 MB of heights
    const ChildResult baseline = ReadInChild(Reader::TerrainFile, {});
    const ChildResult read = ReadInChild(Reader::TerrainFile, large);
    ASSERT_TRUE(baseline.ran && read.ran);
    EXPECT_TRUE(read.accepted);
    EXPECT_FALSE(read.outOfMemory);
    EXPECT_GT(read.peakKb - baseline.peakKb, 12 * 1024);
}

// An allocation that is never touched leaves the peak alone; the address-space
// cap must still catch it.
TEST(MemoryBoundsMeasure, MemoryAskedForButNeverTouchedIsCaught) {
#ifdef ZQ_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves its own address space; no cap is set under it";
#else
    const ChildResult result = ReadInChild(Reader::ReservesAGigabyte, {1});
    ASSERT_TRUE(result.ran);
    EXPECT_TRUE(result.outOfMemory);
#endif
}

}  // namespace
}  // namespace zq
