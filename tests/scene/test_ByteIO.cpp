/*
 * Checks the big-endian and little-endian readers and writers against hand-written bytes and
 * against each other's output. A reader walks a byte buffer with a cursor and carries one failure
 * state: once a read, move or size check leaves the data, later reads yield zeros or null and Ok
 * stays false. Callers can therefore read several fields in a row and ask Ok once at the end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "scene/ByteIO.h"

namespace zq {
namespace {

using Bytes = std::vector<uint8_t>;

// The same numbers as the files hold them, written out by hand.
TEST(ByteIO, NumbersReadAndWriteAsTheFilesStoreThem) {
    // Both arrays hold 0x1234, -2 (0xFFFE), 0x80000001 and 1.5 (0x3FC00000); only the byte order
    // within each number differs.
    const Bytes big = {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0x3F, 0xC0, 0x00, 0x00};
    const Bytes little = {0x34, 0x12, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0xC0, 0x3F};

    BigEndianReader b(big);
    LittleEndianReader l(little);
    EXPECT_EQ(b.U16(), 0x1234);
    EXPECT_EQ(l.U16(), 0x1234);
    EXPECT_EQ(b.I16(), -2);
    EXPECT_EQ(l.I16(), -2);
    EXPECT_EQ(b.I32(), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(l.I32(), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(b.F32(), 1.5f);
    EXPECT_EQ(l.F32(), 1.5f);
    EXPECT_TRUE(b.Ok());
    EXPECT_TRUE(l.Ok());
    EXPECT_EQ(b.Remaining(), 0u);

    Bytes outBig, outLittle;
    BigEndianWriter wb(outBig);
    LittleEndianWriter wl(outLittle);
    wb.U16(0x1234);
    wb.I16(-2);
    wb.I32(static_cast<int32_t>(0x80000001u));
    wb.F32(1.5f);
    wl.U16(0x1234);
    wl.I16(-2);
    // Goes through U32 where the big-endian side used I32: the same bits must give the same bytes.
    wl.U32(0x80000001u);
    wl.F32(1.5f);
    EXPECT_EQ(outBig, big);
    EXPECT_EQ(outLittle, little);
}

TEST(ByteIO, FloatBitsSurviveARoundTrip) {
    const float values[] = {0.0f, -0.0f, 1e-45f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), -123.456f, 3.4e38f};
    Bytes bytes;
    BigEndianWriter w(bytes);
    w.WriteArray(values, std::size(values));
    ASSERT_EQ(bytes.size(), 4 * std::size(values));

    float back[std::size(values)] = {};
    BigEndianReader r(bytes);
    ASSERT_TRUE(r.ReadArray(back, std::size(back)));
    // Bits are compared because values would mislead: a NaN never equals itself, and -0.0 equals
    // 0.0.
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(back[i]), std::bit_cast<uint32_t>(values[i])) << i;
}

// A read past the end fails the whole read: zeros, and nothing after it
// succeeds even where bytes are left.
TEST(ByteIO, AReadPastTheEndFailsEverythingAfterIt) {
    const Bytes three = {1, 2, 3};
    LittleEndianReader r(three);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_FALSE(r.Ok());
    // One byte is still unread and would fit, but the earlier failure holds.
    EXPECT_EQ(r.U8(), 0);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(r.Take(0), nullptr);
}

TEST(ByteIO, MovesAndSizeChecksOutsideTheDataFail) {
    const Bytes eight(8, 0xAB);
    struct Case {
        const char* what;
        bool (*run)(LittleEndianReader&);
    };
    // Each entry returns true if the bad request got through in any way, so every result must be
    // false.
    const Case cases[] = {
        {"skip beyond the end", [](LittleEndianReader& r) { r.Skip(9); return r.Ok(); }},
        {"negative skip", [](LittleEndianReader& r) { r.Skip(-1); return r.Ok(); }},
        {"seek beyond the end", [](LittleEndianReader& r) { r.Seek(9); return r.Ok(); }},
        {"array longer than the data", [](LittleEndianReader& r) {
             // Three values need 12 bytes and 8 exist. The sevens show that a failed read leaves
             // the output untouched.
             uint32_t out[3] = {7, 7, 7};
             const bool read = r.ReadArray(out, 3);
             return read || out[0] != 7 || r.Ok();
         }},
        {"array whose byte count overflows", [](LittleEndianReader& r) {
             // The byte count, four times this, does not fit in a size_t.
             float out[1];
             return r.ReadArray(out, SIZE_MAX / 2) || r.Ok();
         }},
        {"list that cannot fit", [](LittleEndianReader& r) { return r.CanHold(3, 3) || r.Ok(); }},
    };
    for (const Case& c : cases) {
        // A new reader for each case, since a failure would carry over.
        LittleEndianReader r(eight);
        EXPECT_FALSE(c.run(r)) << c.what;
    }

    LittleEndianReader r(eight);
    r.Seek(8);  // the end itself is a place to be
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.CanHold(0, 4));
    r.Seek(2);
    // Three items of two bytes exactly fill the six left. The check does not move the cursor, so
    // the next read starts at 2.
    EXPECT_TRUE(r.CanHold(3, 2));
    EXPECT_EQ(r.U16(), 0xABAB);
    EXPECT_EQ(r.Cursor(), 4u);
}

}  // namespace
}  // namespace zq
