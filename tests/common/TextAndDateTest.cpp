/*
 * Pins down the shared text helpers and the date type with tables of exact inputs and outputs:
 * splitting, case folding, cutting at a null, lenient and strict number reading, character-counted
 * UTF-8 prefixes and XML-safe text. The date tests format a value in the general form and parse
 * that text back to the same value, then check looser shapes parse, nonsense is refused, and
 * arithmetic rolls over month and year ends. Each table is the contract a change to these helpers
 * must keep.
 */
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/Text.h"

namespace vornex {
namespace {

TEST(Text, SplitKeepsEmptyFields) {
  // A trailing separator gives a trailing empty field, and empty input is one empty field, not
  // none.
  EXPECT_EQ(text::split("a;;b;", ";"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(text::split("", ";"), (std::vector<std::string>{""}));
}

TEST(Text, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(text::iequals("Ad Vornex", "aD vORNEX"));
  // Only A to Z are folded; bytes above 127 are compared as they are.
  EXPECT_FALSE(text::iequals("\xc4", "\xe4"));  // Latin-1 letters are not folded
  EXPECT_TRUE(text::istartsWith("AD VORNEX - Internet", "ad vornex"));
}

TEST(Text, TrimAtNull) {
  EXPECT_EQ(text::trimAtNull("abc"), "abc");
  // The length 4 is given so the null byte stays in the string; everything from the first null on
  // is cut.
  EXPECT_EQ(text::trimAtNull(std::string("\0abc", 4)), "");
  EXPECT_EQ(text::trimAtNull(std::string("ab\0c", 4)), "ab");
}

TEST(Text, NumbersReadLeniently) {
  struct Case {
    const char* in;
    std::int32_t out;
  } cases[] = {{"12", 12}, {" 7x", 7}, {"abc", 0}, {"", 0}, {"-3", -3}, {"99999999999", 2147483647}, {"2.6", 3}};
  for (const auto& c : cases) EXPECT_EQ(text::toInt32Or0(c.in), c.out) << c.in;
  // toInt32 is strict: letters after the number reject it, while blanks around it are allowed.
  EXPECT_FALSE(text::toInt32("12a").has_value());
  EXPECT_EQ(text::toInt32(" 42 "), 42);
}

// The leading value of a size or a delay as pages write them: blanks count for nothing anywhere.
TEST(Text, LeadingNumberIgnoresBlanks) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {{"120px", 120}, {"1 20px", 120},     {"- 5", -5}, {"\n5", 5}, {"\r\n 2.5 em", 2.5}, {"+7", 7},
               {"0", 0},       {"abc", 0},          {"", 0},     {"-", 0},   {".5", 0.5},          {"1.2.3", 1.2},
               {"12abc3", 12}, {"\t-\t0.25", -0.25}};
  // Blanks are skipped even inside the number ("1 20px" gives 120, "- 5" gives -5); a lone sign or
  // no digit gives 0, and a second dot ends it ("1.2.3" gives 1.2).
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text::leadingNumber(c.in), c.out) << c.in;
}

TEST(Text, Utf8PrefixNeverSplitsACharacter) {
  // The count is in characters: "a" plus the two-byte character make 2 characters but 3 bytes, and
  // one euro sign takes all 3 of its bytes.
  EXPECT_EQ(text::utf8Prefix("abc", 2), "ab");
  EXPECT_EQ(text::utf8Prefix("a\xc3\xa9z", 2), "a\xc3\xa9");
  EXPECT_EQ(text::utf8Prefix("\xe2\x82\xac\xe2\x82\xac", 1), "\xe2\x82\xac");
  // A count past the end gives the whole text.
  EXPECT_EQ(text::utf8Prefix("ab", 10), "ab");
  EXPECT_EQ(text::utf8Prefix("\xff"
                             "ab",
                             2),
            "\xff"
            "a");  // a stray byte counts as one character
}

TEST(Text, XmlSafeText) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {std::string("a\x01"
                   "b\x00"
                   "c",
                   5),
       "a b c"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                // valid UTF-8 kept
      {"caf\xe9", "caf\xc3\xa9"},                    // a Latin-1 byte becomes its character
      {"\xc3", "\xc3\x83"},                          // a cut sequence too
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate is not valid UTF-8
      {"\xef\xbf\xbe", " "},                         // U+FFFE is no XML character
      // Long plain stretches around what changes.
      {"a plain run of text\x01then caf\xe9 and then more plain text",
       "a plain run of text then caf\xc3\xa9 and then more plain text"},
  };
  // Controls other than tab, LF and CR become blanks; bytes that are not valid UTF-8, a cut lead
  // byte or each byte of an encoded surrogate, are read as Latin-1 and encoded again; a
  // noncharacter becomes a blank.
  for (const auto& c : cases) EXPECT_EQ(text::xmlSafeUtf8(c.in), c.out) << c.in;
}

// Plain text is what xmlSafeUtf8 keeps byte for byte and needs no UTF-8 decoding: checked with
// every kind of byte at every place of a text long enough to be read several bytes at a time.
TEST(Text, PlainXmlTextAtEveryPosition) {
  struct Case {
    char byte;
    bool plain;
  } cases[] = {{' ', true},   {'~', true},     {'\x7f', true},  {'\t', true},    {'\n', true},    {'\r', true},
               {'\0', false}, {'\x01', false}, {'\x1f', false}, {'\x80', false}, {'\xc3', false}, {'\xff', false}};
  for (const auto& c : cases) {
    // 19 is odd, so whatever the width of the bytes read at once, some positions fall in a
    // leftover tail as well as in whole stretches.
    for (std::size_t at = 0; at < 19; ++at) {
      std::string s(19, 'a');
      // DEL counts as plain; bytes below the blank other than tab, LF and CR do not, nor does any
      // byte from 0x80 up.
      s[at] = c.byte;
      EXPECT_EQ(text::isPlainXmlText(s), c.plain) << static_cast<int>(c.byte) << " at " << at;
      if (c.plain) {
        EXPECT_EQ(text::xmlSafeUtf8(s), s);
      }
    }
  }
  // Empty text is plain.
  EXPECT_TRUE(text::isPlainXmlText(""));
}

// Month/day/year, a 12-hour clock with no leading zero on the hour and two-digit minutes and
// seconds; midnight is 12 AM and noon 12 PM.
TEST(DateTime, GeneralFormatHasNoLeadingZeros) {
  struct Case {
    DateTime t;
    const char* text;
  } cases[] = {
      {DateTime::fromCivil(2026, 12, 13, 15, 4, 5), "12/13/2026 3:04:05 PM"},
      {DateTime::fromCivil(2026, 1, 2, 0, 0, 0), "1/2/2026 12:00:00 AM"},
      {DateTime::fromCivil(2026, 1, 2, 12, 30, 0), "1/2/2026 12:30:00 PM"},
      {DateTime::fromCivil(1999, 12, 31, 23, 59, 59), "12/31/1999 11:59:59 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.t.toGeneralText(), c.text);
    // Parsing the formatted text must give back the same value, so the two stay in step.
    auto back = DateTime::parse(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(*back, c.t) << c.text;
  }
}

TEST(DateTime, ParsesOtherShapesAndRejectsNonsense) {
  // A date alone means midnight; 24-hour times are read too, and blanks around the text and a
  // lowercase "pm" are accepted.
  EXPECT_EQ(DateTime::parse("3/4/2026"), DateTime::fromCivil(2026, 3, 4));
  EXPECT_EQ(DateTime::parse("3/4/2026 17:05"), DateTime::fromCivil(2026, 3, 4, 17, 5));
  EXPECT_EQ(DateTime::parse(" 3/4/2026 5:05 pm "), DateTime::fromCivil(2026, 3, 4, 17, 5));
  // Refused: a bare number, month 13, February 30, hour 13 with PM and words after the date.
  for (const char* bad : {"", "0", "13/1/2026", "2/30/2026", "1/1/2026 13:00 PM", "1/1/2026 x", "yesterday"})
    EXPECT_FALSE(DateTime::parse(bad).has_value()) << bad;
}

TEST(DateTime, ArithmeticCrossesMonthsAndYears) {
  DateTime t = DateTime::fromCivil(2026, 12, 31, 23, 0, 0);
  // 23:00 plus 2 hours crosses into the next year.
  EXPECT_EQ(t.addHours(2).toGeneralText(), "1/1/2027 1:00:00 AM");
  // Month 13 rolls over into January of the next year.
  EXPECT_EQ(DateTime::fromCivil(2026, 13, 1), DateTime::fromCivil(2027, 1, 1));
  // From February 29, 2024, 365 days land on February 28, 2025, since 2025 has no February 29.
  EXPECT_EQ(DateTime::fromCivil(2024, 2, 29).addDays(365).toGeneralText(), "2/28/2025 12:00:00 AM");
  // Times before 1970 compare and format like any other.
  EXPECT_LT(DateTime::fromCivil(1969, 12, 31, 23, 59, 59), DateTime::fromCivil(1970, 1, 1));
  EXPECT_EQ(DateTime::fromCivil(1969, 12, 31, 23, 59, 59).toGeneralText(), "12/31/1969 11:59:59 PM");
}

}  // namespace
}  // namespace vornex
