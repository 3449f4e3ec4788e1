// How a handle and an owner's executable name are turned into the list's texts.
#include <gtest/gtest.h>

#include "testhide/EnumWindowsProc.h"

// Checks two text conversions against fixed results: HandleText() must treat the top bit as part
// of the number, never as a sign, and LastPathElement() must cut a path down to its last part.
TEST(HandleText, IsUnsignedDecimalWhateverTheTopBit) {
  EXPECT_EQ(HandleText(0x00400001u).toStdString(), "4194305");
  EXPECT_EQ(HandleText(0x80000001u).toStdString(), "2147483649");
  EXPECT_EQ(HandleText(0xFFFFFFFFu).toStdString(), "4294967295");
  EXPECT_EQ(HandleText(0u).toStdString(), "0");
}

// The cut falls behind the last slash, backslash or colon, so a trailing slash leaves an empty
// text and a name without any of them stays whole.
TEST(LastPathElement, KeepsOnlyTheFileName) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"/usr/bin/xterm", "xterm"},
      {"xterm", "xterm"},
      {"< Unknown >", "< Unknown >"},
      {"", ""},
      {"C:\\Program Files\\App\\app.exe", "app.exe"},
      {"C:app.exe", "app.exe"},
      {"/opt/dir/", ""},
      {"/opt/a b/name with blanks", "name with blanks"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastPathElement(QString::fromUtf8(c.name)).toStdString(), c.shown) << c.name;
  }
}
