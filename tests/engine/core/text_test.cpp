/*
 * Pins down the text helpers through table-driven cases: copying a string into a fixed byte buffer
 * and reading one back, trimming blanks, cutting UTF-8 text to a byte limit or a character count,
 * and reading numbers leniently, as integers in a range, or strictly. Each table row pairs an
 * input with the exact expected result. The streamed message names the failing row.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

using namespace kestle;

// The rows show that StrToByte copies at most size minus two text bytes, then a NUL, and never
// writes the last element. "ABCDE" into 4 keeps "AB", a NUL and the untouched 'x'. "AB" into 2
// gets only the NUL. Sizes 1 and 0 leave the buffer as it was.
TEST(StrToByte, StoresTextAndTerminatorButNeverTheLastElement) {
    struct Case {
        std::string s;
        std::size_t size;
        std::string expect; // the buffer afterwards, 'x' marks an untouched element
    } cases[] = {
        {"ZALBLOB.BMP", 60, std::string("ZALBLOB.BMP") + '\0' + std::string(48, 'x')},
        {"ABCDE", 4, std::string("AB") + '\0' + 'x'},
        {"", 3, std::string(1, '\0') + "xx"},
        {"AB", 2, std::string(1, '\0') + "x"},
        {"AB", 1, "x"},
        {"AB", 0, ""},
    };
    for (const Case &c : cases) {
        // Filling with 'x' makes every element StrToByte leaves alone visible in the compared
        // string.
        std::vector<unsigned char> b(c.size, 'x');
        StrToByte(c.s, b);
        EXPECT_EQ(std::string(b.begin(), b.end()), c.expect) << c.s << " into " << c.size;
    }
}

// ByteToStr reads length bytes from start and stops early at the first NUL or at the end of the
// buffer. A start that is negative or at the end, or a zero length, gives empty text. Bytes above
// 0x7F come through unchanged.
TEST(ByteToStr, StopsAtNulAndAtTheBuffer) {
    const std::array<unsigned char, 5> b{'A', 'B', 0, 'C', 'D'};
    EXPECT_EQ(ByteToStr(b, 0, 5), "AB");
    EXPECT_EQ(ByteToStr(b, 3, 2), "CD");
    EXPECT_EQ(ByteToStr(b, 3, 100), "CD"); // cut at the end of the buffer
    EXPECT_EQ(ByteToStr(b, 5, 1), "");
    EXPECT_EQ(ByteToStr(b, -1, 3), "");
    EXPECT_EQ(ByteToStr(b, 0, 0), "");
    const std::array<unsigned char, 3> utf8{0xC3, 0xA9, 0xFF};
    EXPECT_EQ(ByteToStr(utf8, 0, 3), "\xC3\xA9\xFF");
}

TEST(Strip, TextBeforeNulTrimmed) {
    // The explicit length 9 keeps the embedded NUL in the std::string. strip cuts there first,
    // "abc " remains, and the trailing blank goes.
    EXPECT_EQ(strip(std::string("abc \0zzzz", 9)), "abc");
    EXPECT_EQ(strip(std::string("\0abc", 4)), "");
    EXPECT_EQ(strip("  abc  "), "abc");
    EXPECT_EQ(strip("\tabc"), "\tabc"); // blanks only
}

TEST(Trim, BlanksOnly) {
    EXPECT_EQ(trim("  a b  "), "a b");
    // Only spaces count as blanks here: tab, CR and LF at either end stay.
    EXPECT_EQ(trim("\t a \r\n"), "\t a \r\n");
    EXPECT_EQ(trim("   "), "");
    // Only ASCII letters change case; the multibyte sequences pass through byte for byte.
    EXPECT_EQ(upper("select \xC3\xA9t\xC3\xA9"), "SELECT \xC3\xA9T\xC3\xA9");
}

// utf8_prefix keeps at most 40 bytes and backs up to the start of a multibyte character that would
// cross the limit. For example, 39 'a's plus a two-byte character make 41 bytes: the character
// starts at byte 39, so 39 bytes are kept. Bytes with no lead byte are cut at 40 like plain bytes.
TEST(Utf8Prefix, CutsBeforeACharacterThatDoesNotFit) {
    const std::string a38(38, 'a');
    struct Case {
        std::string s;
        std::size_t kept;
    } cases[] = {
        {std::string(45, 'a'), 40},
        {a38 + "\xC3\xA9", 40},                // fits whole
        {a38 + "a\xC3\xA9", 39},               // two bytes across the limit
        {a38 + "\xE2\x82\xAC", 38},           // three bytes
        {std::string(37, 'a') + "\xF0\x9F\x98\x80x", 37}, // four bytes
        {a38 + std::string(6, '\x80'), 40},     // no lead byte: not UTF-8
        {"short \xC3\xA9", 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8_prefix(c.s, 40), c.s.substr(0, c.kept)) << c.kept;
}

// A lead byte with up to three following continuation bytes counts as one character. A stray
// continuation byte counts alone. So in "\x80\x80a" with count 2 the two stray bytes use up the
// count and 'a' is dropped.
TEST(Utf8Chars, TakesWholeCharactersAndCountsOtherBytesOneEach) {
    struct Case {
        std::string s;
        std::size_t count;
        std::string kept;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x", 3, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98\x80\xF0\x9F", 2, "\xF0\x9F\x98\x80\xF0\x9F"}, // a cut last character stays cut
        {"\x80\x80" "a", 2, "\x80\x80"},                                  // continuation bytes without a lead
        {"\xC3\xA9\x80\x80\x80z", 1, "\xC3\xA9\x80\x80"},                // at most three follow a lead
        {"\xC3\xA9", 0, ""},
        {"", 3, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8_chars(c.s, c.count), c.kept) << c.count;
}

// lenient_number reads the number at the head and gives 0 where there is none. Space, tab and LF
// inside a number are skipped ("1 2 3" gives 123), but CR ends it. 'd' works as an exponent mark
// like 'e', and a dangling exponent is ignored. &H and &O read hex and octal, and a digit outside
// the base gives 0. An overflow gives 0, and "nan" and "inf" are not read.
TEST(LenientNumber, ReadsTheNumberAtTheHead) {
    struct Case {
        const char *s;
        double expect;
    } cases[] = {
        {"12", 12},        {"  12", 12},       {"3x", 3},          {"x3", 0},
        {"", 0},           {"-", 0},           {".", 0},           {"-4.5", -4.5},
        {".25", 0.25},     {"1 2 3", 123},     {"1\t2\n3", 123},   {"1\r2", 1},
        {"- 7", -7},       {"1e3", 1000},      {"1E+2x", 100},     {"2.5e-1", 0.25},
        {"1d2", 100},      {"1e", 1},          {"1e+", 1},         {"&HFF", 255},
        {"&hff", 255},     {"&O17", 15},       {"&o8", 0},         {"&H", 0},
        {"&X1", 0},        {"+5", 5},          {"1e999", 0},       {"1.5.5", 1.5},
        {"007", 7},        {"nan", 0},         {"inf", 0},
    };
    // The input is quoted in the message so that leading or embedded blanks show in a failure.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(lenient_number(c.s), c.expect) << '"' << c.s << '"';
    EXPECT_DOUBLE_EQ(lenient_number(std::string(1000000, '9') + "x"), 0); // too big for a double
}

// lenient_integer rounds half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. A result outside
// [min, max] gives 0, so 32768 against SHRT_MAX is 0 and not a clamped value.
TEST(LenientInteger, RoundsHalfToEvenAndRejectsOverflow) {
    struct Case {
        const char *s;
        std::int64_t expect;
    } cases[] = {
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.4999", 2}, {"2.51", 3}, {" 12", 12},
        {"32767", 32767}, {"32768", 0}, {"-32768", -32768}, {"-32769", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lenient_integer(c.s, SHRT_MIN, SHRT_MAX), c.expect) << c.s;
    // One past INT64_MAX is out of range even at the widest bounds, so the result is 0.
    EXPECT_EQ(lenient_integer("9223372036854775808", INT64_MIN, INT64_MAX), 0);
}

// strict_number accepts only a whole decimal number: optional sign, digits with an optional point,
// optional e/E exponent, and surrounding spaces. A tab, trailing text, embedded blanks, &H, a 'd'
// exponent or an overflow gives nullopt.
TEST(StrictNumber, WholeTextMustBeADecimalNumber) {
    struct Case {
        const char *s;
        std::optional<double> expect;
    } cases[] = {
        {"12", 12},         {" 12 ", 12},         {"-3.5", -3.5},  {"+2", 2},
        {"1.", 1},          {".5", 0.5},          {"1e2", 100},    {"1E-1", 0.1},
        {"", std::nullopt}, {"  ", std::nullopt}, {"12x", std::nullopt},
        {"x", std::nullopt}, {"1 2", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
        {"1e", std::nullopt}, {"1e+", std::nullopt}, {"&H10", std::nullopt}, {"1d2", std::nullopt},
        {"1e999", std::nullopt}, {"\t1", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(strict_number(c.s), c.expect) << '"' << c.s << '"';
}
