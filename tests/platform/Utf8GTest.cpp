// Mending text that claims to be UTF-8: valid text unchanged, each byte that begins no valid
// sequence one U+FFFD, the bytes after it read afresh.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace {

// The UTF-8 encoding of U+FFFD. The table joins it with + so that the number of marks in a row
// stays countable.
const std::string kReplacement = "\xEF\xBF\xBD";

// The name becomes the test's suffix, so it must be unique and hold only ASCII letters, digits or
// underscores.
struct RepairCase {
  const char* name;
  std::string text;
  std::string mended;
};

class Utf8Repaired : public testing::TestWithParam<RepairCase> {};

TEST_P(Utf8Repaired, MendsByteForByte) {
  EXPECT_EQ(Utf8::Repaired(GetParam().text), GetParam().mended);
}

// A broken sequence gives one mark per byte, not one for the whole: in "ab\xE2\x80", E2 lacks its
// third byte and is replaced, then 80, read afresh, begins nothing and is replaced too. After C3
// the "(" survives for the same reason. ED A0 80 would decode to U+D800, and F4 90 80 80 to
// U+110000.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Repaired,
    testing::Values(
        RepairCase{"empty", "", ""},
        RepairCase{"valid", "Fen\xC3\xAAtre \xE2\x80\x94 \xF0\x9F\x98\x80",
                   "Fen\xC3\xAAtre \xE2\x80\x94 \xF0\x9F\x98\x80"},
        RepairCase{"strayByte",
                   "a\xFF"
                   "b",
                   "a" + kReplacement + "b"},
        RepairCase{"continuationAlone", "\x80", kReplacement},
        RepairCase{"cutShortAtTheEnd", "ab\xE2\x80", "ab" + kReplacement + kReplacement},
        RepairCase{"cutShortBeforeASign", "\xC3(", kReplacement + "("},
        RepairCase{"overlong", "\xC0\xAF", kReplacement + kReplacement},
        RepairCase{"overlongThreeBytes", "\xE0\x80\xAF",
                   kReplacement + kReplacement + kReplacement},
        RepairCase{"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        RepairCase{"aboveTheLastCodePoint", "\xF4\x90\x80\x80",
                   kReplacement + kReplacement + kReplacement + kReplacement},
        RepairCase{"jsonStringKeepsItsQuotes", "{\"name\":\"x\xFF\"}",
                   "{\"name\":\"x" + kReplacement + "\"}"}),
    [](const testing::TestParamInfo<RepairCase>& p) { return std::string(p.param.name); });

}  // namespace
