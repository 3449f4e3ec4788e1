// The list's two forms: every line of the tab-separated one is one window whatever its title
// holds, and the JSON one is valid JSON with the title's text, every byte that no UTF-8 holds
// replaced by U+FFFD, and null for what the desktop does not tell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/JsonText.h"
#include "cli/ListWriter.h"

namespace {

// The text is raw bytes and may be broken UTF-8. The expected string includes the JSON quotes
// around it, so an empty text gives two quotes and not nothing.
struct QuoteCase {
  const char* name;
  std::string text;
  std::string expected;
};

class JsonTextQuoted : public testing::TestWithParam<QuoteCase> {};

TEST_P(JsonTextQuoted, EscapesAndMends) {
  EXPECT_EQ(JsonText::Quoted(GetParam().text), GetParam().expected);
}

// Each byte that fits no UTF-8 sequence gets its own U+FFFD: the two bytes of the cut sequence
// give two, the three of the encoded surrogate give three. The literals around the stray byte are
// split because a hexadecimal escape would otherwise take the following "b" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonTextQuoted,
    testing::Values(QuoteCase{"plain", "Window Manager", "\"Window Manager\""},
                    QuoteCase{"empty", "", "\"\""},
                    QuoteCase{"quotesAndBackslashes", "a\"b\\c", "\"a\\\"b\\\\c\""},
                    QuoteCase{"lineEndsAndTab", "1\n2\r3\t4", "\"1\\n2\\r3\\t4\""},
                    QuoteCase{"otherControls", std::string("\x01\x08\x0c\x1f\x7f", 5),
                              "\"\\u0001\\b\\f\\u001f\\u007f\""},
                    QuoteCase{"utf8Stays", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                              "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
                    QuoteCase{"strayByte",
                              "a\xff"
                              "b",
                              "\"a\xef\xbf\xbd"
                              "b\""},
                    QuoteCase{"cutSequence", "a\xe2\x82", "\"a\xef\xbf\xbd\xef\xbf\xbd\""},
                    QuoteCase{"overlongSlash", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
                    QuoteCase{"surrogate", "\xed\xa0\x80",
                              "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""}),
    [](const testing::TestParamInfo<QuoteCase>& row) { return std::string(row.param.name); });

// A record with every value known, used by both output forms. A test that needs another state
// changes its own copy.
WindowRecord Full() {
  WindowRecord record;
  record.handle = 4194313;
  record.owner = "xterm";
  record.pid = 812;
  // The sides are left, top, right and bottom, so the output must show the differences: 195 - (-5)
  // = 200 wide and 160 - 10 = 150 high.
  record.facts.outer = RECT{-5, 10, 195, 160};
  record.facts.hidden = false;
  record.facts.minimized = true;
  record.facts.maximized = false;
  record.offScreen = false;
  // A tab, a backslash, a line end and a control character: the first and third would split a
  // column or a line if they were written as they are.
  record.title = "a\tb\\c\nd\x01";
  return record;
}

TEST(ListWriter, TsvKeepsOneWindowALine) {
  // Only the handle is set, so the other fields show how a value the desktop does not tell is
  // written.
  WindowRecord unknown;
  unknown.handle = 9;
  // Unknown columns hold a dash, but an empty title stays empty: its line ends right after the
  // last tab.
  EXPECT_EQ(ListWriter::Tsv({Full(), unknown}),
            "HANDLE\tOWNER\tPID\tX\tY\tWIDTH\tHEIGHT\tSTATE\tTITLE\n"
            "4194313\txterm\t812\t-5\t10\t200\t150\tminimized\ta\\tb\\\\c\\nd\\x01\n"
            "9\t-\t-\t-\t-\t-\t-\t-\t\n");
}

TEST(ListWriter, TsvStatesTogether) {
  WindowRecord record = Full();
  // With this cleared none of the four states holds, and the column must say "normal" rather than
  // stay empty.
  record.facts.minimized = false;
  EXPECT_NE(ListWriter::Tsv({record}).find("\tnormal\t"), std::string::npos);
  record.facts.hidden = true;
  record.facts.maximized = true;
  record.offScreen = true;
  // The tabs on both sides make the search match the whole column, so an extra state or another
  // order of the words fails.
  EXPECT_NE(ListWriter::Tsv({record}).find("\thidden,maximized,off-screen\t"), std::string::npos);
}

TEST(ListWriter, JsonOfRecords) {
  WindowRecord unknown;
  unknown.handle = 9;
  EXPECT_EQ(ListWriter::Json({Full(), unknown}),
            "[\n"
            "{\"handle\":4194313,\"owner\":\"xterm\",\"pid\":812,"
            "\"rect\":{\"x\":-5,\"y\":10,\"width\":200,\"height\":150},\"hidden\":false,"
            "\"minimized\":true,\"maximized\":false,\"offScreen\":false,"
            "\"title\":\"a\\tb\\\\c\\nd\\u0001\"},\n"
            "{\"handle\":9,\"owner\":null,\"pid\":null,\"rect\":null,\"hidden\":null,"
            "\"minimized\":null,\"maximized\":null,\"offScreen\":null,\"title\":\"\"}\n"
            "]\n");
  // No windows still give a valid array, on one line, without the line breaks that stand around
  // records.
  EXPECT_EQ(ListWriter::Json({}), "[]\n");
}

}  // namespace
