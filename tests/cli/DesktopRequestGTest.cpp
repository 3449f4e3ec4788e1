// The command line's requests for the desktop: what each option takes, negative coordinates
// included, what is refused, and that everything else is left for the option parser.
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>

#include "cli/DesktopRequest.h"

namespace {

using Action = DesktopRequest::Action;

// Each row is one command line with the outcome it must have. In a refused row only the arguments
// and the error flag are looked at, because the test returns before the other fields. They still
// have to be filled in, so such rows hold kNone, an empty handle, zeros and an empty rest.
struct RequestCase {
  // This becomes the last part of the test's name, so it must be unique in the table and hold
  // nothing but ASCII letters, digits and underscores, or GoogleTest rejects it.
  const char* name;
  QStringList arguments;  // after the program's name
  // In an accepted row kNone means that the arguments held no request for the desktop, as in
  // "toolkitOptionsStay". In a refused row it is a filler.
  Action action;
  bool json;
  // Empty means that no handle was given, which is not the same as a handle of 0: "--rescue" alone
  // leaves it empty, "--rescue 12" gives 12, and "--show 0" is refused.
  std::optional<std::uint32_t> window;
  // The two coordinates are signed 32-bit numbers, with an optional sign in the text: "-5" gives
  // -5 and "+10" gives 10. Rows for the other actions expect 0 in both.
  int x;
  int y;
  bool error;
  QStringList rest;  // what the parser gets after the program's name
};

class DesktopRequestTake : public testing::TestWithParam<RequestCase> {};

// The list is both input and output here: Take reads the request from it and removes the words it
// used, so the object's answers and what is left of the list are checked together.
TEST_P(DesktopRequestTake, TakesItsOptionsAndLeavesTheRest) {
  const RequestCase& c = GetParam();
  // The program's name goes in front, as in a real argument list, and has to be there still at the
  // end. The list is a copy that is not const, because Take shortens it in place.
  QStringList arguments = QStringList{QStringLiteral("Quandrel")} + c.arguments;
  const DesktopRequest request = DesktopRequest::Take(arguments);
  // The wording of an error is not fixed by this test, only whether there is one. The text is
  // printed on a mismatch, so a row refused by mistake tells why.
  EXPECT_EQ(!request.Error().isEmpty(), c.error) << request.Error().toStdString();
  // After a refusal neither the request's other values nor the state of the argument list is
  // promised, so nothing more is compared.
  if (c.error) return;
  EXPECT_EQ(request.Which(), c.action);
  EXPECT_EQ(request.Json(), c.json);
  EXPECT_EQ(request.Window(), c.window);
  EXPECT_EQ(request.X(), c.x);
  EXPECT_EQ(request.Y(), c.y);
  // The order of the remaining words counts too. From "--json -display :3 -list" both requests are
  // taken out around the toolkit's option, and "-display :3" stays behind the program's name.
  EXPECT_EQ(arguments, QStringList{QStringLiteral("Quandrel")} + c.rest);
}

// Builds an argument list from plain literals, read as UTF-8, so that a row of the table can be
// written as the words of a command line.
QStringList L(std::initializer_list<const char*> words) {
  QStringList list;
  for (const char* word : words) list.append(QString::fromUtf8(word));
  return list;
}

// The rows sit on both sides of each limit. Handle 4294967295 is the largest that 32 bits hold and
// passes, while 4294967296 is refused. An x of 2147483647 passes, 2147483648 does not. A word with
// a minus is a coordinate after "--move" but no handle after "--close", and after "--rescue",
// whose handle is optional, "-style" is left for the parser while "five" is an error.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopRequestTake,
    testing::Values(
        RequestCase{"nothing", {}, Action::kNone, false, std::nullopt, 0, 0, false, {}},
        RequestCase{"toolkitOptionsStay", L({"-platform", "xcb", "-display", ":3"}), Action::kNone,
                    false, std::nullopt, 0, 0, false, L({"-platform", "xcb", "-display", ":3"})},
        RequestCase{"list", L({"--list"}), Action::kList, false, std::nullopt, 0, 0, false, {}},
        RequestCase{"listJsonAnyOrder", L({"--json", "-display", ":3", "-list"}), Action::kList,
                    true, std::nullopt, 0, 0, false, L({"-display", ":3"})},
        RequestCase{
            "show", L({"--show", "4194313"}), Action::kShow, false, 4194313u, 0, 0, false, {}},
        RequestCase{"minimizeHex",
                    L({"--minimize", "0x400009"}),
                    Action::kMinimize,
                    false,
                    0x400009u,
                    0,
                    0,
                    false,
                    {}},
        RequestCase{"close", L({"--close", "7"}), Action::kClose, false, 7u, 0, 0, false, {}},
        RequestCase{"moveNegative",
                    L({"--move", "7", "-5", "+10"}),
                    Action::kMove,
                    false,
                    7u,
                    -5,
                    10,
                    false,
                    {}},
        RequestCase{"moveExtremes",
                    L({"--move", "4294967295", "-2147483648", "2147483647"}),
                    Action::kMove,
                    false,
                    4294967295u,
                    INT32_MIN,
                    INT32_MAX,
                    false,
                    {}},
        RequestCase{
            "rescueAll", L({"--rescue"}), Action::kRescue, false, std::nullopt, 0, 0, false, {}},
        RequestCase{"rescueAllThenToolkit", L({"--rescue", "-style", "fusion"}), Action::kRescue,
                    false, std::nullopt, 0, 0, false, L({"-style", "fusion"})},
        RequestCase{
            "rescueOne", L({"--rescue", "12"}), Action::kRescue, false, 12u, 0, 0, false, {}},
        // Refused.
        RequestCase{
            "showWithoutHandle", L({"--show"}), Action::kNone, false, std::nullopt, 0, 0, true, {}},
        RequestCase{
            "handleZero", L({"--show", "0"}), Action::kNone, false, std::nullopt, 0, 0, true, {}},
        RequestCase{"handleTooLarge",
                    L({"--show", "4294967296"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"handleNegative",
                    L({"--close", "-3"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"handleWithBlank",
                    L({"--show", " 7"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"moveMissingY",
                    L({"--move", "7", "5"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"moveNotANumber",
                    L({"--move", "7", "5", "y"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"moveOutOfRange",
                    L({"--move", "7", "2147483648", "0"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"moveLoneSign",
                    L({"--move", "7", "-", "0"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"rescueNotAHandle",
                    L({"--rescue", "five"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"twoActions",
                    L({"--list", "--show", "7"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}},
        RequestCase{"jsonAlone", L({"--json"}), Action::kNone, false, std::nullopt, 0, 0, true, {}},
        RequestCase{"jsonWithShow",
                    L({"--show", "7", "--json"}),
                    Action::kNone,
                    false,
                    std::nullopt,
                    0,
                    0,
                    true,
                    {}}),
    [](const testing::TestParamInfo<RequestCase>& row) { return std::string(row.param.name); });

}  // namespace
