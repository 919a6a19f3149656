#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"
#include "platform/qt/QtPictures.h"

namespace zq {
namespace {

TEST(PictureDecoding, ThePicturesOfTheFuzzCorpusDecodeWithTheirSize) {
    for (const char* name : {"small.bmp", "small.gif", "small.jpg"}) {
        const auto bytes = fixture::ReadFile(std::string(ZQ_SOURCE_DIR) + "/fuzz/corpus/pictures/" + name);
        DecodedPicture picture;
        ASSERT_TRUE(DecodePictureWithQt(bytes, picture)) << name;
        EXPECT_EQ(picture.width, 8) << name;
        EXPECT_EQ(picture.height, 6) << name;
        EXPECT_EQ(picture.rgb.size(), 8u * 6u * 3u) << name;
    }
}

TEST(PictureDecoding, AHeaderWithoutARealPictureIsRefusedAtOnce) {
    // Found by fuzzing: 40 bytes of GIF that kept the decoder busy for ten
    // seconds. A picture whose size cannot be read, or is beyond any texture,
    // is refused before decoding.
    const fixture::Bytes gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xff, 0x2c,
                                0x00, 0xff, 0x40, 0xff, 0x00, 0x04, 0x01, 0x00, 0x02, 0x00, 0x00, 0x60, 0x40, 0x00,
                                0x02, 0xcd, 0x28, 0x60, 0x00, 0x00, 0x03, 0x10, 0x08, 0x2c, 0x00, 0x00};
    DecodedPicture picture;
    EXPECT_FALSE(DecodePictureWithQt(gif, picture));
    EXPECT_FALSE(DecodePictureWithQt({'B', 'M'}, picture));
    EXPECT_FALSE(DecodePictureWithQt({}, picture));
}

}  // namespace
}  // namespace zq
