/*
 * Builds complete track files in memory, so tests need no sample files on disk. Out appends
 * numbers and texts to a byte list, Chunk wraps such bytes with a tag, a size and its children,
 * and the Make functions fill one kind of chunk each. SampleTrack nests their results and
 * serialises the root, which serialises its children in turn. Counts and lengths inside a chunk's
 * own bytes are written by hand, so they must be changed along with the data they describe.
 */
#include "Fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace zq::fixture {

// Highest byte first: 0x00102030 is written as 00 10 20 30.
Out& Out::be32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
}

// Writes the float's bit pattern, not its value: 1.0f becomes 3F 80 00 00. Copying with memcpy is
// the well-defined way to get at the bits.
Out& Out::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return be32(bits);
}

// The length counts bytes and there is no terminator: "bench" is the number 5 followed by five
// bytes.
Out& Out::text(const std::string& s) {
    i32(static_cast<int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
}

// Writes tag, size, own bytes, child count and children, in that order. The children go first into
// a separate buffer because the size in front of them depends on their length.
Bytes Chunk::Serialize() const {
    Bytes kids;
    for (const Chunk& c : children) {
        const Bytes k = c.Serialize();
        kids.insert(kids.end(), k.begin(), k.end());
    }
    Out o;
    // A tag always takes four bytes: a shorter one is filled up with spaces and a longer one is
    // cut.
    for (std::size_t i = 0; i < 4; ++i) o.u8(i < tag.size() ? static_cast<uint8_t>(tag[i]) : ' ');
    // The size covers what follows it: own bytes, the 4 bytes of the child count, and the
    // children. Ten own bytes and no child give 14, and 22 bytes in all with tag and size. The
    // overrides let a test write a size or count that does not match the content.
    o.i32(overrideSize ? size : static_cast<int32_t>(own.b.size() + 4 + kids.size()));
    o.raw(own.b);
    o.i32(overrideChildren ? childCount : static_cast<int32_t>(children.size()));
    o.raw(kids);
    return o.b;
}

namespace {

// The shift is right for the letters A to Z only, so tags passed here must consist of capitals.
std::string Tag(const TrackOptions& opt, std::string tag) {
    if (opt.lowerCaseTags)
        for (char& c : tag) c = static_cast<char>(c - 'A' + 'a');
    return tag;
}

// Holds a reference, so a Sample must not outlive the options it was made from.
struct Sample {
    const TrackOptions& opt;
    uint8_t T() const { return opt.trueByte; }
    void colour(Out& o, uint32_t rgb) const { o.u8(opt.colourTopByte).u8(rgb >> 16).u8(rgb >> 8).u8(rgb); }
    void vec(Out& o, float x, float y, float z) const { o.f32(x).f32(y).f32(z); }
};

Chunk MakeTrck(const Sample& s) {
    Chunk c{Tag(s.opt, "TRCK")};
    Out& o = c.own;
    o.i32(4).i32(2).i32(77);  // style, entry count, header value
    for (int e = 0; e < 2; ++e) {
        o.u8(e ? s.T() : 0).zeros(7).text(e ? "Train B" : "Train A");
        // Each entry and place gets its own colour, so values read from the wrong place stand out:
        // the second colour of Train B is 0x204061.
        for (int k = 0; k < 4; ++k) s.colour(o, 0x102030u * (k + 1) + e);
    }
    for (int k = 0; k < 8; ++k) s.colour(o, 0x010203u * (k + 1));
    o.zeros(16);
    return c;
}

// Five points, matching the five segments of MakeSegm and the five lists of RASC. Each is written
// as its position and two more positions 5 units to either side in x and z: (0, 10, 0) is followed
// by (-5, 10, -5) and (5, 10, 5).
Chunk MakeBezr(const Sample& s) {
    Chunk c{Tag(s.opt, "BEZR")};
    Out& o = c.own;
    o.zeros(16).i32(5);
    const float pts[5][3] = {{0, 10, 0}, {40, 12, 0}, {40, 20, 40}, {0, 15, 40}, {-20, 11, 20}};
    for (int i = 0; i < 5; ++i) {
        s.vec(o, pts[i][0], pts[i][1], pts[i][2]);
        s.vec(o, pts[i][0] - 5, pts[i][1], pts[i][2] - 5);
        s.vec(o, pts[i][0] + 5, pts[i][1], pts[i][2] + 5);
        o.f32(0.1f * i).u8(i % 2 ? s.T() : 0).u8(0).u8(i == 0 ? s.T() : 0).zeros(17);
    }
    o.zeros(16);
    return c;
}

// Must stay exactly 126 bytes long, the length that MakeSegm writes ahead of it.
void StationBlock(const Sample& s, Out& o) {
    o.f32(1).f32(2).f32(3).f32(4).u8(0x7F).u8(0xC3).u8(s.T()).u8(9).f32(5).zeros(4).u8(0).f32(6).zeros(4);
    o.f32(7).f32(8).zeros(4).u8(s.T()).f32(9).f32(10).f32(11).zeros(64);
}

Chunk MakeSegm(const Sample& s) {
    Chunk c{Tag(s.opt, "SEGM")};
    Out& o = c.own;
    o.i32(5).u8(s.T()).zeros(16);
    const int32_t types[5] = {1, 0, 2, 3, 4};
    // Byte length of the type-specific block that the switch below writes, in the same order as
    // types. Type 2, for example, is 3 + 1 + 12 + 4 + 1 + 1 + 14 = 36. A field added to a block
    // needs a new length here.
    const int32_t lengths[5] = {126, 0, 36, 28, 50};
    for (int i = 0; i < 5; ++i) {
        o.i32(types[i]).u8(s.T());
        for (int k = 0; k < 3; ++k) s.colour(o, 0xAA0000u + static_cast<uint32_t>(k * 0x100 + i));
        o.u8(0).zeros(15).i32(lengths[i]);
        switch (types[i]) {
            case 1: StationBlock(s, o); break;
            case 2: o.zeros(3).u8(0x42).f32(1.5f).f32(2.5f).f32(3.5f).zeros(4).u8(s.T()).u8(0).zeros(14); break;
            case 3: o.f32(4.5f).f32(5.5f).f32(6.5f).zeros(3).u8(0x11).u8(0).u8(s.T()).zeros(10); break;
            case 4:
                o.f32(7.5f).f32(8.5f).f32(9.5f).zeros(4).f32(10.5f).u8(s.T()).u8(s.T());
                o.f32(11.5f).f32(12.5f).f32(13.5f).u8(0).u8(s.T()).u8(0).zeros(13);
                break;
            default: break;
        }
    }
    o.zeros(16);
    return c;
}

// The count is written as given, so it has to agree with the number of items packed into `items`.
Chunk ListChunk(const TrackOptions& opt, const char* tag, int32_t count, const Bytes& items) {
    Chunk c{Tag(opt, tag)};
    c.own.zeros(16).i32(count).raw(items).zeros(16);
    return c;
}

Chunk MakeSupp(const Sample& s) {
    Chunk supp{Tag(s.opt, "SUPP")};
    supp.own.zeros(32);

    Out fund;
    for (int i = 0; i < 2; ++i) {
        fund.u8(s.T()).f32(0.5f + i).u8(0).f32(2.0f).zeros(6);
        s.vec(fund, 10.0f * i, 0.0f, 5.0f);
        fund.zeros(64);
    }
    supp.Add(ListChunk(s.opt, "FUND", 2, fund.b));

    Out rasc;  // five lists, one per segment: 2, 0, 1, 0, 0 connectors
    const int counts[5] = {2, 0, 1, 0, 0};
    for (int l = 0; l < 5; ++l) {
        rasc.i32(counts[l]);
        // The connectors are numbered through across the lists: list 0 holds 0 and 1, and list 2
        // holds 2. Their fractions start again at 0.25 in each list.
        for (int k = 0; k < counts[l]; ++k) rasc.i32(k + l).f32(0.25f * (k + 1)).zeros(16);
    }
    supp.Add(ListChunk(s.opt, "RASC", 5, rasc.b));

    Out fren;
    for (int i = 0; i < 4; ++i) {
        s.vec(fren, 1.0f * i, 5.0f, 2.0f * i);
        fren.zeros(16);
    }
    supp.Add(ListChunk(s.opt, "FREN", 4, fren.b));

    Out tube;
    const int32_t ends[3][6] = {{1, 0, 0, 2, 0, 1}, {2, 0, 2, 3, 0, 1}, {3, 2, 0, 1, 0, 1}};
    for (const auto& e : ends) {
        tube.i32(e[0]).i32(e[1]).i32(e[2]).zeros(4).i32(e[3]).i32(e[4]).i32(e[5]).zeros(4);
        tube.i32(9).i32(-3).f32(0.75f).zeros(4);
    }
    supp.Add(ListChunk(s.opt, "TUBE", 3, tube.b));

    Out catw;
    // The two entries differ in length: the first ends with the number 3 and three more bytes, the
    // second ends with 0 and nothing after it. A reader that takes a fixed size for both loses its
    // place.
    catw.i32(0).i32(1).i32(2).i32(3).i32(6).i32(-7).i32(3);
    catw.u8(s.opt.catwalkExtraFill).u8(s.opt.catwalkExtraFill).u8(s.opt.catwalkExtraFill);
    catw.i32(1).i32(2).i32(3).i32(0).i32(0).i32(0).i32(0);
    supp.Add(ListChunk(s.opt, "CATW", 2, catw.b));
    return supp;
}

Chunk MakeScen(const Sample& s) {
    Out trees;
    for (int i = 0; i < 2; ++i) {
        s.vec(trees, 30.0f + i, 2.0f, -30.0f);
        trees.i32(i + 1).f32(0.3f * (i + 1)).zeros(44);
    }
    Chunk scen = ListChunk(s.opt, "SCEN", 2, trees.b);
    Out objects;
    objects.text("bench").text("model\\bench.x");
    for (int k = 0; k < 15; ++k) objects.f32(static_cast<float>(k) - 7.0f);
    objects.zeros(20);
    // The objects are a child chunk of the trees' chunk, not a second list beside it.
    scen.Add(ListChunk(s.opt, "SCOB", 1, objects.b));
    return scen;
}

}  // namespace

Chunk TerraChunk(int32_t pointsX, int32_t pointsZ, const std::string& ground, const std::string& detail,
                 const std::string& water) {
    Chunk c{"TERA"};
    Out& o = c.own;
    o.i32(pointsX).i32(pointsZ).f32(1024.0f / static_cast<float>(pointsX)).f32(1024.0f / static_cast<float>(pointsZ));
    o.text(ground).f32(4.0f).text(detail).f32(16.0f).u8(0xFF).zeros(4).text(water).f32(8.0f).u8(128).zeros(15);
    // Heights go row by row, and each tells where it belongs: row 2, column 3 is 23.25. With more
    // than ten columns the numbers repeat between rows.
    for (int32_t row = 0; row < pointsZ; ++row)
        for (int32_t col = 0; col < pointsX; ++col) o.f32(static_cast<float>(row * 10 + col) + 0.25f);
    o.zeros(16);
    return c;
}

Bytes SampleTrack(const TrackOptions& opt) {
    const Sample s{opt};
    Chunk zynt{Tag(opt, "ZYNT")};
    zynt.own.u8(1).u8(3).u8(0).u8(0).zeros(16);

    Chunk trck = MakeTrck(s);
    Chunk info{Tag(opt, "INFO")};
    info.own.zeros(16).text("A sample coaster");
    trck.Add(info).Add(MakeBezr(s)).Add(MakeSegm(s)).Add(MakeSupp(s));
    zynt.Add(trck);
    zynt.Add(MakeScen(s));
    if (opt.withTerrain) {
        Chunk tera = TerraChunk(opt.pointsX, opt.pointsZ, "teratextures\\GrassTerrain.jpg", "",
                                "teratextures\\TropicalWater.jpg");
        // TerraChunk writes the tag in capitals, so it is set again here to follow the lower-case
        // option.
        tera.tag = Tag(opt, "TERA");
        zynt.Add(tera);
    }
    if (opt.foreignChunk) {
        // This chunk and its child keep their capitals under every option, since their tags do not
        // go through Tag.
        Chunk foreign{"XTRA"};
        foreign.own.text("foreign data");
        Chunk child{"XKID"};
        child.own.i32(42);
        foreign.Add(child);
        zynt.Add(foreign);
    }
    Chunk envc{Tag(opt, "ENVC")};
    // The last text ends in the single byte 0xE9, which is not valid UTF-8 by itself, so reading
    // it as UTF-8 would not give the same text back.
    envc.own.zeros(16).text("sky\\Sunny").text("Caf\xE9").zeros(16);
    zynt.Add(envc);
    return zynt.Serialize();
}

// The folder must exist already. Returning the path lets a call stand where the path is needed.
std::string WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A file that cannot be opened reads as empty.
Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The process id keeps test programs running side by side apart. Within one process, a second call
// with the same name wipes what the first folder held.
std::string TempDir(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zq-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace zq::fixture
