#include <gtest/gtest.h>

#include <string>

#include "CommaLocale.h"
#include "Fixture.h"
#include "scene/mINI.h"

namespace zq {
namespace {

// Each oddity serves a lookup case: mixed case, padding, an empty value, a last line without a
// line end. 10CR stands before 0CR so that a plain search for "0CR=" would hit the wrong line and
// return 0.5.
const std::string kText =
    ";ZyntraQuarrex v1.32\r\n\r\n"
    "[General]\r\n"
    "AskImportOverwrite=2\r\n"
    "waterTRANS=  0.75  \r\n"
    "Empty=\r\n"
    "10CR=0.5\r\n"
    "0CR=0.25\r\n"
    "Last=end";

// Empty and Missing both read as "", so only IniHasKey tells them apart. The comment line's text
// is not a key either.
TEST(mINI, GetValueFindsKeysIgnoringCaseAndTrimsSpaces) {
    struct Case {
        const char* key;
        const char* value;
        bool present;
    } cases[] = {
        {"AskImportOverwrite", "2", true},
        {"askimportoverwrite", "2", true},
        {"WaterTrans", "0.75", true},
        {"Empty", "", true},
        {"0CR", "0.25", true},  // not confused with "10CR"
        {"10cr", "0.5", true},
        {"Last", "end", true},  // value ends at the end of the text
        {"Missing", "", false},
        {"ZyntraQuarrex v1.32", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniGetValue(kText, c.key), c.value) << c.key;
        EXPECT_EQ(IniHasKey(kText, c.key), c.present) << c.key;
    }
}

// A key has to follow a line end to be found. Text begun by IniStart with a comment has its first
// line taken by that comment.
TEST(mINI, KeyOnTheFirstLineIsNeverFound) {
    EXPECT_FALSE(IniHasKey("Key=1\r\nOther=2", "Key"));
    EXPECT_EQ(IniGetValue("Key=1\r\nOther=2", "Other"), "2");
}

TEST(mINI, WriterBuildsTheTextLineByLine) {
    std::string text;
    IniStart(text, "comment");
    EXPECT_EQ(text, ";comment\r\n");
    IniAddSection(text, "General");
    IniAddValue(text, "Flag", true);
    IniAddValue(text, "Off", false);
    IniAddValue(text, "Count", int32_t{-3});
    IniAddValue(text, "Ratio", 0.75);
    // The explicit std::string matters with overloads: C++ converts a bare literal to bool sooner
    // than to std::string.
    IniAddValue(text, "Path", std::string("/a b/c.zytrack"));
    // The blank line before [General] comes from IniAddSection, since IniStart ended its comment
    // with a single line end.
    EXPECT_EQ(text,
              ";comment\r\n\r\n[General]\r\nFlag=True\r\nOff=False\r\nCount=-3\r\nRatio=0.75\r\n"
              "Path=/a b/c.zytrack\r\n");
    IniStart(text, "");
    EXPECT_EQ(text, "");
}

// At most five decimals, rounded, with trailing zeros dropped but the point kept: 0.123456 gives
// 0.12346 and 1.0 gives "1.". A negative value that rounds to zero loses its sign.
TEST(mINI, FormattedNumbersFollowThePattern) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.75, "0.75"},
        {1.0, "1."},
        {0.0, "0."},
        {static_cast<double>(0.3f), "0.3"},
        {0.123456, "0.12346"},
        {-2.5, "-2.5"},
        {1234567.0, "1234567."},
        {0.000001, "0."},
        {-0.000001, "0."},
        {static_cast<double>(0.50196f), "0.50196"},
    };
    for (const Case& c : cases) EXPECT_EQ(IniFormatNumber(c.value), c.text) << c.value;
}

// IniNumber reads the longest numeric start and ignores the rest, giving 0 when there is none.
// IniParseBoolean is stricter: the whole text must be True, False or a number, so "1x" is refused.
TEST(mINI, NumbersAndBooleansReadLikeTheWriterWritesThem) {
    EXPECT_DOUBLE_EQ(IniNumber("0.75"), 0.75);
    EXPECT_DOUBLE_EQ(IniNumber("1."), 1.0);
    EXPECT_DOUBLE_EQ(IniNumber(".5"), 0.5);
    EXPECT_DOUBLE_EQ(IniNumber("-2.5x"), -2.5);
    EXPECT_DOUBLE_EQ(IniNumber("1e2"), 100.0);
    EXPECT_DOUBLE_EQ(IniNumber("0,75"), 0.0);  // the comma is not a decimal point
    EXPECT_DOUBLE_EQ(IniNumber("abc"), 0.0);
    EXPECT_DOUBLE_EQ(IniNumber(""), 0.0);
    EXPECT_DOUBLE_EQ(IniNumber("nan"), 0.0);
    EXPECT_EQ(IniWholeNumber("2.5"), 2);  // ties to even
    EXPECT_EQ(IniWholeNumber("1.6"), 2);

    struct Case {
        const char* text;
        bool parsed;
        bool value;
    } cases[] = {
        {"True", true, true}, {"tRUE", true, true},  {"False", true, false}, {"0", true, false},   {"-1", true, true},
        {"2.5", true, true},  {"yes", false, false}, {"", false, false},     {"1x", false, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected value also catches a parse that reports
        // success without writing its result.
        bool value = !c.value;  // a refused text leaves this alone
        const bool initial = value;
        EXPECT_EQ(IniParseBoolean(c.text, value), c.parsed) << c.text;
        EXPECT_EQ(value, c.parsed ? c.value : initial) << c.text;
    }
}

TEST(mINI, NumbersUsePointUnderACommaLocale) {
    fixture::CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale available";
    EXPECT_DOUBLE_EQ(IniNumber("0.75"), 0.75);
    EXPECT_EQ(IniFormatNumber(0.75), "0.75");
    // A value above a thousand shows that no grouping separators slip in either.
    EXPECT_EQ(IniFormatNumber(1234567.5), "1234567.5");
}

TEST(mINI, SaveAppendsALineEndAndLoadReadsItBack) {
    const std::string dir = fixture::TempDir("mINI_save");
    const std::string path = dir + "/test.ini";
    std::string text;
    EXPECT_FALSE(IniLoad(path, text));
    ASSERT_TRUE(IniSave(path, ";c\r\n\r\nA=1\r\n"));
    ASSERT_TRUE(IniLoad(path, text));
    EXPECT_EQ(text, ";c\r\n\r\nA=1\r\n\r\n");

    const Status saved = IniSave(dir + "/no/such/folder/test.ini", "x");
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Path(), dir + "/no/such/folder/test.ini");
    EXPECT_FALSE(saved.Message().empty());
}

}  // namespace
}  // namespace zq
