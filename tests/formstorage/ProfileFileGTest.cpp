// The private-profile file functions on real files: the read rules, the write rules, refusals,
// and damaged files.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formstorage/AtomicFile.h"
#include "formstorage/IniValueRules.h"
#include "formstorage/PrivateProfile.h"
#include "formstorage/ProfileFile.h"
#include "formstorage/TIniFile.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a directory of its own, made on construction and deleted with everything in
// it on destruction. Copying is deleted because two objects holding the same path would both
// remove it, the first while the second still uses it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer; the
    // path it returns points into pattern and is copied into path_ before pattern goes out of
    // scope.
    std::string pattern = (fs::temp_directory_path() / "profile-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // These overloads put a failure into the error_code instead of throwing, so a cleanup that
    // does not work neither ends the program from a destructor nor fails the test.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode keeps CR, NUL and byte-order marks as they are, so comparisons are byte for byte. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening truncates, so a second call resets a file to known content. The stream is flushed and
// closed when the function returns, before the code under test opens the file.
void WriteAll(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

struct Read {
  std::string value;
  DWORD length;
};

// Reads one value through the public function. The string is built from the returned length, not
// up to the first NUL, so a wrong length shows up in the value too. The default size of 2048 is
// what caps reads at 2047 characters elsewhere in these tests.
Read Get(const fs::path& file, const char* section, const char* key, const char* fallback,
         DWORD size = 2048) {
  std::vector<char> buffer(size + 1, '#');
  const DWORD length =
      GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, file.c_str());
  return Read{std::string(buffer.data(), length), length};
}

struct ReadCase {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file
  const char* section;
  const char* key;
  const char* fallback;
  std::string expected;
};

// The suite needs no state of its own; the class exists only to tie the parameter type to TEST_P
// and the table below.
class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, ReturnsValueByTheRules) {
  const ReadCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.Path() / "test.ini";
  // Without content the file is never made, which is how the missing-file case differs from an
  // empty file.
  if (c.content) {
    WriteAll(file, *c.content);
  }
  const Read read = Get(file, c.section, c.key, c.fallback);
  EXPECT_EQ(read.value, c.expected);
  // The returned length counts the value's bytes without the closing NUL, so an empty value or a
  // null default must answer 0.
  EXPECT_EQ(read.length, c.expected.size());
}

// Blanks go first, then one pair of equal quotes: for key= 'x' the blanks leave 'x' and the quotes
// then leave x. One pair only, so ""a"" gives "a". A lone quote cannot be both ends of a pair and
// stays. Only the first equals sign splits the line, hence a=b as a value. LF, CRLF and CR each
// end a line, even mixed in one file, and the last line needs no end.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    testing::Values(
        ReadCase{"plain", "[S]\nkey=value\n", "S", "key", "d", "value"},
        ReadCase{"blanksDropped", "[S]\nkey=  \t value with inner  \t \n", "S", "key", "d",
                 "value with inner"},
        ReadCase{"blanksAroundKeyAndSection", "  [ S ]  \n  key  = v\n", "S", "key", "d", "v"},
        ReadCase{"doubleQuotesRemoved", "[S]\nkey=\"quoted value\"\n", "S", "key", "d",
                 "quoted value"},
        ReadCase{"singleQuotesRemoved", "[S]\nkey= 'x' \n", "S", "key", "d", "x"},
        ReadCase{"onlyOnePairRemoved", "[S]\nkey=\"\"a\"\"\n", "S", "key", "d", "\"a\""},
        ReadCase{"mismatchedQuotesKept", "[S]\nkey=\"a'\n", "S", "key", "d", "\"a'"},
        ReadCase{"loneQuoteKept", "[S]\nkey=\"\n", "S", "key", "d", "\""},
        ReadCase{"innerQuotesKept", "[S]\nkey=a \"b\" c\n", "S", "key", "d", "a \"b\" c"},
        ReadCase{"sectionCaseIgnored", "[Window Position]\nk=1\n", "WINDOW position", "k", "d",
                 "1"},
        ReadCase{"keyCaseIgnored", "[S]\nXpos_Text=12\n", "S", "XPOS_TEXT", "d", "12"},
        ReadCase{"missingKeyGivesDefault", "[S]\nother=1\n", "S", "key", "fallback", "fallback"},
        ReadCase{"missingSectionGivesDefault", "[T]\nkey=1\n", "S", "key", "fallback", "fallback"},
        ReadCase{"missingFileGivesDefault", std::nullopt, "S", "key", "fallback", "fallback"},
        ReadCase{"nullDefaultIsEmpty", "[S]\n", "S", "key", nullptr, ""},
        ReadCase{"keyOfOtherSectionNotFound", "[A]\nkey=a\n[B]\nx=1\n", "B", "key", "d", "d"},
        ReadCase{"firstOfTwoEntries", "[S]\nkey=1\nkey=2\n", "S", "key", "d", "1"},
        ReadCase{"emptyValue", "[S]\nkey=\n", "S", "key", "d", ""},
        ReadCase{"equalsInValue", "[S]\nkey=a=b\n", "S", "key", "d", "a=b"},
        ReadCase{"crlfLineEnds", "[S]\r\nkey=value\r\nnext=\"q\"\r\n", "S", "next", "d", "q"},
        ReadCase{"crlfValueHasNoCr", "[S]\r\nkey=value\r\n", "S", "key", "d", "value"},
        ReadCase{"lastLineWithoutLineEnd", "[S]\nkey=value", "S", "key", "d", "value"},
        ReadCase{"crOnlyLineEnds", "[A]\rx=1\r[S]\rkey=value\rnext=2\r", "S", "next", "d", "2"},
        ReadCase{"crAtTheEndIsNoPartOfTheValue", "[S]\nkey=5\r", "S", "key", "d", "5"},
        ReadCase{"mixedLineEnds", "[S]\r\na=1\rkey=value\nb=2", "S", "key", "d", "value"},
        ReadCase{"utf8BytesKept", "[S]\nkey=\xC3\xA4\xE2\x82\xAC\n", "S", "key", "d",
                 "\xC3\xA4\xE2\x82\xAC"}),
    [](const testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// The value is 5000 characters long, so the buffer and not the text sets the limit: 2048 bytes
// hold 2047 characters and the NUL.
TEST(ProfileReadLimits, AtMost2047CharactersFromA2048Buffer) {
  TempDir dir;
  const fs::path file = dir.Path() / "long.ini";
  const std::string value(5000, 'v');
  WriteAll(file, "[S]\nkey=" + value + "\n");
  const Read read = Get(file, "S", "key", "d");
  EXPECT_EQ(read.length, 2047u);
  EXPECT_EQ(read.value, value.substr(0, 2047));
  // A smaller buffer cuts at its size less one, the closing NUL included.
  std::vector<char> small(4, '#');
  // With size 4 the buffer must end as v, v, v, NUL and the answer is 3.
  EXPECT_EQ(GetPrivateProfileStringA("S", "key", "", small.data(), 4, file.c_str()), 3u);
  // This string is read up to the first NUL, so unlike the checks through Get it also depends on
  // the terminator standing at index 3.
  EXPECT_EQ(std::string(small.data()), "vvv");
}

// The expected bytes contain NULs, so the table builds them with an explicit count; a plain
// literal would stop at the first one.
struct ListCase {
  const char* name;
  DWORD size;
  std::string expected;  // the buffer's first size bytes
  DWORD length;
};

class ProfileList : public testing::TestWithParam<ListCase> {};

// Both list modes share one rule: a list that does not fit is cut at the buffer's end, the last
// name shortened, two NULs closing it, and the answer is size - 2. Nothing is written past size.
TEST_P(ProfileList, CutsInsideTheBuffer) {
  const ListCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.Path() / "list.ini";
  // The sections are "ab" and "cd", and so are the keys of section "ab": both modes list the
  // same names.
  WriteAll(file, "[ab]\nab=1\ncd=2\n[cd]\n");
  for (const bool keys : {false, true}) {
    // A guard byte after the buffer shows any write past its end, with or without a sanitizer.
    std::vector<char> buffer(c.size + 1, '#');
    // A null key asks for the keys of the section, and a null section as well asks for the section
    // names.
    const DWORD length = GetPrivateProfileStringA(keys ? "ab" : nullptr, nullptr, "", buffer.data(),
                                                  c.size, file.c_str());
    EXPECT_EQ(length, c.length) << (keys ? "keys" : "sections");
    // Compares all size bytes, not just the reported length, so both closing NULs and any bytes
    // left untouched behind the list are checked too.
    EXPECT_EQ(std::string(buffer.data(), c.size), c.expected) << (keys ? "keys" : "sections");
    EXPECT_EQ(buffer[c.size], '#') << (keys ? "keys" : "sections");
  }
}

// The whole list is ab NUL cd NUL and one more NUL, 7 bytes; its length of 6 leaves out only the
// last one. One byte less cuts it: at size 6 the answer is 4, for ab NUL c, with NULs at indexes 4
// and 5. At size 5 nothing of cd remains and the length is 3. Size 1 has room for one NUL and
// answers 0, not size - 2. At size 9 the two bytes after the list keep their fill.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileList,
    testing::Values(ListCase{"size1", 1, std::string("\0", 1), 0},
                    ListCase{"size2", 2, std::string("\0\0", 2), 0},
                    ListCase{"size3", 3, std::string("a\0\0", 3), 1},
                    ListCase{"firstNameFillsAllButTheLastByte", 4, std::string("ab\0\0", 4), 2},
                    ListCase{"noRoomForTheSecondName", 5, std::string("ab\0\0\0", 5), 3},
                    ListCase{"oneShort", 6, std::string("ab\0c\0\0", 6), 4},
                    ListCase{"exactFit", 7, std::string("ab\0cd\0\0", 7), 6},
                    ListCase{"roomToSpare", 9, std::string("ab\0cd\0\0##", 9), 6}),
    [](const testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// Here there is room to spare, so the plain format is checked: each name is followed by its own
// NUL, and the count includes those, 6 for k1 and k2, 4 for A and B. The section is asked for as
// "a" though the file says [A], and the blank line before [B] does not count as a key.
TEST(ProfileReadLimits, ListsKeysAndSections) {
  TempDir dir;
  const fs::path file = dir.Path() / "list.ini";
  WriteAll(file, "[A]\nk1=1\nk2=2\n\n[B]\nx=3\n");
  std::vector<char> buffer(64, '#');
  DWORD n = GetPrivateProfileStringA("a", nullptr, "", buffer.data(), 64, file.c_str());
  EXPECT_EQ(std::string(buffer.data(), n), std::string("k1\0k2\0", 6));
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 64, file.c_str());
  // The buffer still holds the longer key list from the call before; taking exactly n bytes keeps
  // its remains out of the comparison.
  EXPECT_EQ(std::string(buffer.data(), n), std::string("A\0B\0", 4));
}

// The null pointers are passed straight on to WritePrivateProfileStringA, where they choose
// between writing a value, erasing a key and erasing a section.
struct WriteStep {
  const char* section;
  const char* key;    // nullptr erases the section
  const char* value;  // nullptr erases the key
};

// Without content the first step has to create the file. The expected text is the whole file after
// the last step, so lines that should not have changed are checked as well.
struct WriteCase {
  const char* name;
  std::optional<std::string> content;
  std::vector<WriteStep> steps;
  std::string expected;
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesTheFileByTheRules) {
  const WriteCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.Path() / "test.ini";
  if (c.content) {
    WriteAll(file, *c.content);
  }
  for (const WriteStep& step : c.steps) {
    // The steps build on one another through the file alone, so a refused step ends the test at
    // once instead of leaving a confusing difference at the end.
    ASSERT_EQ(WritePrivateProfileStringA(step.section, step.key, step.value, file.c_str()), TRUE);
  }
  EXPECT_EQ(ReadAll(file), c.expected);
}

// Names match in any letter case, but the file's spelling stays: writing KEY changes the line
// key=old to key=new. Only the text behind the equals sign is replaced, so "a = 1" becomes "a =2".
// A new key goes after the section's last entry, before the blank line that separates sections; a
// new section goes to the end with one blank line before it. Added lines take the line end the
// file already uses, while existing lines keep their own.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWrite,
    testing::Values(
        WriteCase{"firstWriteCreatesTheFile", std::nullopt, {{"S", "key", "v"}}, "[S]\nkey=v\n"},
        WriteCase{"replaceInPlace",
                  "[S]\na=1\nkey=old\nb=2\n",
                  {{"s", "KEY", "new"}},
                  "[S]\na=1\nkey=new\nb=2\n"},
        WriteCase{"appendAtEndOfSection",
                  "[S]\na=1\n\n[T]\nb=2\n",
                  {{"S", "c", "3"}},
                  "[S]\na=1\nc=3\n\n[T]\nb=2\n"},
        WriteCase{
            "newSectionAtEndOfFile", "[S]\na=1\n", {{"T", "b", "2"}}, "[S]\na=1\n\n[T]\nb=2\n"},
        WriteCase{"eraseSection",
                  "[S]\na=1\n\n[T]\nb=2\n\n[U]\nc=3\n",
                  {{"t", nullptr, nullptr}},
                  "[S]\na=1\n\n[U]\nc=3\n"},
        WriteCase{"eraseLastSectionAndWriteItAnew",
                  "[S]\na=1\n\n[T]\nb=2\n",
                  {{"T", nullptr, nullptr}, {"S", "c", "3"}, {"T", "d", "4"}},
                  "[S]\na=1\nc=3\n\n[T]\nd=4\n"},
        WriteCase{"eraseKey", "[S]\na=1\nb=2\n", {{"S", "a", nullptr}}, "[S]\nb=2\n"},
        WriteCase{"valueWrittenAsGiven", std::nullopt, {{"S", "k", " \"q\" "}}, "[S]\nk= \"q\" \n"},
        WriteCase{"crlfFileKeepsCrlf",
                  "[S]\r\na=1\r\n",
                  {{"S", "a", "2"}, {"S", "b", "3"}},
                  "[S]\r\na=2\r\nb=3\r\n"},
        WriteCase{"otherLinesKeptByteForByte",
                  "; comment\n[S]\nodd line\na = 1\n",
                  {{"S", "a", "2"}},
                  "; comment\n[S]\nodd line\na =2\n"},
        WriteCase{"crFileKeepsCr",
                  "[S]\ra=1\r",
                  {{"S", "a", "2"}, {"S", "b", "3"}, {"T", "c", "4"}},
                  "[S]\ra=2\rb=3\r\r[T]\rc=4\r"},
        WriteCase{"eachLineKeepsItsOwnEnd",
                  "[S]\r\na=1\nb=2\r\n",
                  {{"S", "a", "9"}},
                  "[S]\r\na=9\nb=2\r\n"},
        WriteCase{"lastLineGetsTheFilesLineEnd",
                  "[S]\r\na=1",
                  {{"S", "b", "2"}},
                  "[S]\r\na=1\r\nb=2\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

// Replacing a file by renaming needs write permission on the directory only, and this directory is
// writable. The refusal therefore has to come from a look at the file's own mode.
TEST(ProfileWriteRefusal, ReadOnlyFileRefusesAndStaysUnchanged) {
  TempDir dir;
  const fs::path file = dir.Path() / "ro.ini";
  WriteAll(file, "[S]\na=1\n");
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(WritePrivateProfileStringA("S", "a", "2", file.c_str()), FALSE);
  EXPECT_EQ(WritePrivateProfileStringA("S", nullptr, nullptr, file.c_str()), FALSE);
  // Even a write that would change nothing is refused.
  EXPECT_EQ(WritePrivateProfileStringA("S", "a", "1", file.c_str()), FALSE);
  // Checked after all three refused calls: neither the new value nor the section erase may have
  // left a trace.
  EXPECT_EQ(ReadAll(file), "[S]\na=1\n");
  EXPECT_EQ(Get(file, "S", "a", "d").value, "1");
}

TEST(ProfileWriteRefusal, DirectoryWithoutWritePermissionRefuses) {
  TempDir dir;
  const fs::path locked = dir.Path() / "locked";
  fs::create_directory(locked);
  const fs::path existing = locked / "old.ini";
  WriteAll(existing, "[S]\na=1\n");
  // Mode 0555 allows listing and entering the directory but not adding or renaming entries, which
  // both making a new file and replacing an old one require.
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  EXPECT_EQ(WritePrivateProfileStringA("S", "a", "1", (locked / "new.ini").c_str()), FALSE);
  EXPECT_FALSE(fs::exists(locked / "new.ini"));
  // The mode of old.ini does not forbid writing, yet the save must fail, since its replacement
  // cannot be put into this directory. The old content has to survive rather than be overwritten
  // in place.
  EXPECT_EQ(WritePrivateProfileStringA("S", "a", "2", existing.c_str()), FALSE);
  EXPECT_EQ(ReadAll(existing), "[S]\na=1\n");
  // The one entry left is old.ini, so neither new.ini nor a temporary file was made.
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// The saved file is a new one under the old name, so its mode has to be carried over on purpose;
// 0640 is checked because it differs from the usual modes of new files, 0644 and 0600.
TEST(ProfileWriteAtomic, KeepsModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.Path() / "mode.ini";
  WriteAll(file, "[S]\na=1\n");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(WritePrivateProfileStringA("S", "a", "2", file.c_str()), TRUE);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // st_mode also holds the file type; the mask leaves the permission bits together with setuid,
  // setgid and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A save by root of another user's file leaves it that user's, owner, group and mode, so that the
// user's own next save still may write it. A writer who may not give the file away (a user saving
// root's file that everyone may write) still saves, and the file is then the writer's, as any
// file the writer makes.
struct OwnerCase {
  const char* name;
  bool fileNobodys;   // else root's
  bool writerNobody;  // else root
  mode_t mode;
  // When false, the table expects the file to end up with the writer's user and group instead of
  // the ones it had.
  bool ownerKept;
};

class ProfileWriteOwner : public testing::TestWithParam<OwnerCase> {};

// Runs the write as user nobody, in a process of its own; answers what it answered.
BOOL WriteAs(const passwd& user, const fs::path& file, const char* value) {
  // The identity is given up in a child because a process that has dropped root cannot take it
  // back, and the test needs root again afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // The order matters: supplementary groups and the group id can be changed only while still
    // root, so setuid comes last. Each step must succeed before the next, so the write never runs
    // with more rights than the user has.
    const bool written = setgroups(0, nullptr) == 0 && setgid(user.pw_gid) == 0 &&
                         setuid(user.pw_uid) == 0 &&
                         WritePrivateProfileStringA("S", "a", value, file.c_str()) == TRUE;
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or print a second time. The exit status is the only answer passed back.
    _exit(written ? 0 : 1);
  }
  int status = 0;
  // A failed fork gives -1 and must not reach waitpid, where it would mean any child. A child
  // ended by a signal counts as FALSE, as does a failed step before the write.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                 WEXITSTATUS(status) == 0
             ? TRUE
             : FALSE;
}

TEST_P(ProfileWriteOwner, KeepsTheOwnerWhereTheWriterMay) {
  const OwnerCase& c = GetParam();
  const passwd* found = getpwnam("nobody");
  if (geteuid() != 0 || found == nullptr) {
    // Only root may give files to another user, so without root or without the user nobody the
    // cases cannot be set up and are reported as skipped, not passed.
    GTEST_SKIP() << "needs root and user nobody, to own the files";
  }
  // getpwnam returns a pointer to storage that a later lookup may overwrite, so the record is
  // copied; only its numeric ids are used afterwards.
  const passwd nobody = *found;
  TempDir dir;
  // mkdtemp makes the directory with mode 0700, which would stop nobody from reaching anything
  // below it.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const fs::path home = dir.Path() / "home";
  fs::create_directory(home);
  // The directory belongs to nobody because a save adds a temporary file to it and renames that
  // over the old one, which takes write permission on the directory.
  ASSERT_EQ(chown(home.c_str(), nobody.pw_uid, nobody.pw_gid), 0);
  const fs::path file = home / "q.ini";
  WriteAll(file, "[S]\na=1\n");
  // The ids the file has before the save; they are compared again below where the owner must be
  // kept.
  const uid_t uid = c.fileNobodys ? nobody.pw_uid : 0;
  const gid_t gid = c.fileNobodys ? nobody.pw_gid : 0;
  ASSERT_EQ(chown(file.c_str(), uid, gid), 0);
  ASSERT_EQ(chmod(file.c_str(), c.mode), 0);

  const BOOL written = c.writerNobody ? WriteAs(nobody, file, "2")
                                      : WritePrivateProfileStringA("S", "a", "2", file.c_str());
  ASSERT_EQ(written, TRUE);
  EXPECT_EQ(ReadAll(file), "[S]\na=2\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mode has to survive whether or not the owner does, so this check does not depend on the
  // case.
  EXPECT_EQ(info.st_mode & 07777, c.mode);
  const uid_t writer = c.writerNobody ? nobody.pw_uid : 0;
  EXPECT_EQ(info.st_uid, c.ownerKept ? uid : writer);
  EXPECT_EQ(info.st_gid, c.ownerKept ? gid : (c.writerNobody ? nobody.pw_gid : 0));
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
  // For the 0600 case this is the real point: had root's save left the file as root's, nobody
  // could no longer write it and this save would be refused.
  if (c.fileNobodys) {
    // The owner's own next save.
    EXPECT_EQ(WriteAs(nobody, file, "3"), TRUE);
    EXPECT_EQ(ReadAll(file), "[S]\na=3\n");
  }
}

// In the first two cases root writes and may hand the new file back to nobody. In the third nobody
// writes root's 0666 file: the save succeeds, but an ordinary user cannot give a file to root, so
// the result is nobody's with mode 0666.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWriteOwner,
    testing::Values(OwnerCase{"rootSavesNobodysFile", true, false, 0644, true},
                    OwnerCase{"rootSavesNobodysPrivateFile", true, false, 0600, true},
                    OwnerCase{"nobodySavesRootsFileEveryoneMayWrite", false, true, 0666, false}),
    [](const testing::TestParamInfo<OwnerCase>& p) { return std::string(p.param.name); });

// A run killed between making its temporary file and renaming it leaves the file behind; the
// next write removes it, but not a temporary file that another copy is writing right now (it
// holds it locked), nor a file that only looks similar.
TEST(ProfileWriteAtomic, RemovesTemporaryFilesOfKilledRuns) {
  TempDir dir;
  const fs::path file = dir.Path() / "q.ini";
  WriteAll(file, "[S]\na=1\n");
  // The first two names end in .tmp and digits, of whatever count, and must go. The last two have
  // letters or nothing after .tmp and must stay.
  for (const char* leftover : {"q.ini.tmp123456", "q.ini.tmp7", "q.ini.tmpabc", "q.ini.tmp"}) {
    WriteAll(dir.Path() / leftover, "[S]\na=half");
  }
  const fs::path busy = dir.Path() / "q.ini.tmp654321";
  WriteAll(busy, "[S]\n");
  // A flock lock belongs to the opened file, not to the process, so the save, although in this
  // same process, meets the lock as if another program held it. Read-only access is enough to take
  // it.
  const int fd = open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  ASSERT_EQ(WritePrivateProfileStringA("S", "a", "2", file.c_str()), TRUE);
  // Closing the descriptor releases the lock, so it has to stay open until the write has returned;
  // otherwise the busy file would look like any other leftover.
  close(fd);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    left.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order. Sorted, the names with digits come before those
  // with letters, as in the expected list.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"q.ini", "q.ini.tmp", "q.ini.tmp654321", "q.ini.tmpabc"}));
  EXPECT_EQ(ReadAll(file), "[S]\na=2\n");
}

// A settings file reached through a symbolic link stays a link: a save replaces the file at the
// end of the chain, makes it when the chain ends at a name not there yet, and refuses a chain
// that never ends, the links left as they were.
struct LinkCase {
  const char* name;
  // The first entry is the link the program is told to write to; the others continue the chain.
  // Relative targets count from the directory that holds the link.
  std::vector<std::pair<const char*, const char*>> links;  // link name, what it names
  const char* file;  // where the chain ends, relative to the directory; nullptr for a loop
};

class ProfileWriteLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(ProfileWriteLinks, TheLinkStaysALink) {
  const LinkCase& c = GetParam();
  TempDir dir;
  // The directory where some chains end has to be there beforehand; only the file in it is left
  // for the save to make.
  fs::create_directory(dir.Path() / "real");
  for (const auto& [link, to] : c.links) {
    fs::create_symlink(to, dir.Path() / link);
  }
  const fs::path configured = dir.Path() / c.links.front().first;
  const BOOL written = WritePrivateProfileStringA("S", "k", "v", configured.c_str());
  // Checked before the outcome, because the links must be unchanged after a successful save as
  // well as after a refused one. Both that each is still a link and the very text of its target
  // count.
  for (const auto& [link, to] : c.links) {
    ASSERT_TRUE(fs::is_symlink(dir.Path() / link)) << link;
    EXPECT_EQ(fs::read_symlink(dir.Path() / link), to) << link;
  }
  if (c.file == nullptr) {
    EXPECT_EQ(written, FALSE);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
      left.push_back(entry.path().lexically_relative(dir.Path()).string());
    }
    // The one entry beside the links is the directory real. For selfLoop that makes 1 + 1 = 2; a
    // temporary file left by the refused save would make 3.
    EXPECT_EQ(left.size(), c.links.size() + 1) << "something was made beside the links";
  } else {
    EXPECT_EQ(written, TRUE);
    EXPECT_EQ(ReadAll(dir.Path() / c.file), "[S]\nk=v\n");
    // Reading goes through the first link, so reader and writer have to arrive at the same file.
    EXPECT_EQ(Get(configured, "S", "k", "d").value, "v");
  }
}

// In danglingChain q.ini names second.ini, which names real/third.ini, and that does not exist
// yet: the save has to follow both links and create the file at the end. The two loops, of one
// link and of two, never reach a file name and so must be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWriteLinks,
    testing::Values(LinkCase{"danglingRelative", {{"q.ini", "real/q.ini"}}, "real/q.ini"},
                    LinkCase{"danglingChain",
                             {{"q.ini", "second.ini"}, {"second.ini", "real/third.ini"}},
                             "real/third.ini"},
                    LinkCase{"selfLoop", {{"q.ini", "q.ini"}}, nullptr},
                    LinkCase{"twoLinksInALoop", {{"q.ini", "p.ini"}, {"p.ini", "q.ini"}}, nullptr}),
    [](const testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.name); });

TEST(ProfileWriteLinks, LinkToAnExistingFileReplacesThatFile) {
  TempDir dir;
  WriteAll(dir.Path() / "target.ini", "[S]\nk=old\n");
  // Absolute, and into a directory reached through a link of its own.
  fs::create_directory_symlink(dir.Path(), dir.Path() / "here");
  fs::create_symlink(dir.Path() / "here" / "target.ini", dir.Path() / "q.ini");
  ASSERT_EQ(WritePrivateProfileStringA("S", "k", "new", (dir.Path() / "q.ini").c_str()), TRUE);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "q.ini"));
  EXPECT_EQ(ReadAll(dir.Path() / "target.ini"), "[S]\nk=new\n");
}

// In a directory that is sticky and writable by everyone (a shared XDG_CONFIG_HOME, a home on a
// shared mount) anyone may place a link: a save follows one only when it is the writer's own or
// the directory owner's, as the kernel's fs.protected_symlinks has it; another user's is refused,
// the link and the file it names left as they were. The links are made by user nobody itself.
struct SharedLinkCase {
  const char* name;
  mode_t directoryMode;
  bool directoryNobodys;
  bool linkNobodys;
  bool followed;
};

class ProfileWriteSharedLinks : public testing::TestWithParam<SharedLinkCase> {};

// Makes the link as the given user, in a process of its own.
bool LinkAs(uid_t uid, gid_t gid, const fs::path& to, const fs::path& link) {
  // A link belongs to the user who creates it, so the child first becomes that user and then makes
  // the link. As in WriteAs, groups are dropped before the user id, and _exit reports the result
  // without running the parent's exit code.
  const pid_t child = fork();
  if (child == 0) {
    const bool made = setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 &&
                      symlink(to.c_str(), link.c_str()) == 0;
    _exit(made ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_P(ProfileWriteSharedLinks, FollowsOnlyWhereTheKernelsRuleWould) {
  const SharedLinkCase& c = GetParam();
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) {
    GTEST_SKIP() << "needs root and user nobody, to make another user's link";
  }
  TempDir dir;
  // Nobody has to pass through this directory to create a link in the one below.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const fs::path shared = dir.Path() / "shared";
  fs::create_directory(shared);
  // Open to everyone at first, whatever the case asks for, so that nobody can place the link. The
  // owner and mode under test are set only after that, further down.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const fs::path roots = dir.Path() / "roots.ini";
  // Plain text without a section, so the result shows clearly whether the whole file was replaced
  // or left alone.
  WriteAll(roots, "first line\n");
  const fs::path link = shared / "q.ini";
  if (c.linkNobodys) {
    ASSERT_TRUE(LinkAs(nobody->pw_uid, nobody->pw_gid, roots, link));
  } else {
    fs::create_symlink(roots, link);
  }
  // Done after the link is made and independent of it: changing the directory's owner does not
  // change the link's.
  if (c.directoryNobodys) {
    ASSERT_EQ(chown(shared.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  ASSERT_EQ(chmod(shared.c_str(), c.directoryMode), 0);

  std::string failure;
  // Replace is called directly because it gives the reason for a refusal, where
  // WritePrivateProfileStringA gives only FALSE. It takes the complete new content, not a single
  // key.
  const bool written = AtomicFile::Replace(link.string(), "[S]\nk=v\n", &failure);
  EXPECT_EQ(written, c.followed) << failure;
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), roots);
  // Only the link may be in the shared directory, so no temporary file was left beside it,
  // followed or not.
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
  if (c.followed) {
    EXPECT_EQ(ReadAll(roots), "[S]\nk=v\n");
  } else {
    EXPECT_EQ(ReadAll(roots), "first line\n");
    // The message names the shared directory and not the link, so the exact text depends on the
    // path made for this run.
    EXPECT_EQ(failure, "it is a symbolic link of another user in a shared directory (" +
                           shared.string() + ")");
    // The same refusal has to come through the profile function, which must not find another way
    // to write the file.
    EXPECT_EQ(WritePrivateProfileStringA("S", "k", "v", link.c_str()), FALSE);
    EXPECT_EQ(ReadAll(roots), "first line\n");
  }
}

// Refusal takes all of it together: sticky, writable by everyone, and a link owned by neither the
// writer nor the directory's owner. Each other row changes one of these and is followed. 0777
// lacks the sticky bit; 01775 has it but lacks write permission for others; in the remaining two
// the link is root's own, or nobody's in nobody's directory.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWriteSharedLinks,
    testing::Values(SharedLinkCase{"anotherUsersInAStickyWorldWritableDirectory", 01777, false,
                                   true, false},
                    SharedLinkCase{"theWritersOwn", 01777, false, false, true},
                    SharedLinkCase{"theDirectoryOwners", 01777, true, true, true},
                    SharedLinkCase{"anotherUsersWithoutTheStickyBit", 0777, false, true, true},
                    SharedLinkCase{"anotherUsersInAStickyDirectoryNotEveryoneMayWrite", 01775,
                                   false, true, true}),
    [](const testing::TestParamInfo<SharedLinkCase>& p) { return std::string(p.param.name); });

// A file in UTF-16 with its byte-order mark, as a Windows editor saves "Unicode": read by the same
// rules as any other, and written back in UTF-16 in the same byte order, mark first.
std::string Utf16File(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // Each 16-bit unit is split into two bytes, low byte first for little-endian: U+20AC becomes AC
  // 20, or 20 AC in big-endian. Characters beyond U+FFFF are already two units in the string, and
  // the order of those two is the same in both encodings.
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct Utf16ReadCase {
  const char* name;
  std::u16string content;
  const char* section;
  const char* key;
  // In UTF-8, like the names passed in: the caller never sees the file's encoding.
  std::string expected;
};

class ProfileReadUtf16 : public testing::TestWithParam<Utf16ReadCase> {};

TEST_P(ProfileReadUtf16, ReadsByTheSameRules) {
  const Utf16ReadCase& c = GetParam();
  // Both byte orders run in one test and must give the same answer, so each check adds the order
  // to its message.
  for (const bool bigEndian : {false, true}) {
    TempDir dir;
    const fs::path file = dir.Path() / "u.ini";
    WriteAll(file, Utf16File(c.content, bigEndian));
    EXPECT_EQ(Get(file, c.section, c.key, "<default>").value, c.expected)
        << (bigEndian ? "big-endian" : "little-endian");
    // The same file is read again through the class, which takes and returns QString, so both ways
    // into the file are held to one result.
    TIniFile ini(QString::fromStdString(file.string()));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                             QStringLiteral("<default>"))
                  .toStdString(),
              c.expected)
        << (bigEndian ? "big-endian" : "little-endian");
  }
}

// U+1D11E is stored as the pair D834 DD1E and must come out as the four UTF-8 bytes F0 9D 84 9E,
// not as two separate characters. A lone D800 has no UTF-8 form; it is read as the replacement
// character U+FFFD, bytes EF BF BD, and the letters on both sides of it survive.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileReadUtf16,
    testing::Values(Utf16ReadCase{"plain", u"[S]\r\nk=v\r\n", "S", "k", "v"},
                    Utf16ReadCase{"blanksAndQuotes", u"[S]\r\n  k =  'quoted value'  \r\n", "S",
                                  "k", "quoted value"},
                    Utf16ReadCase{"letterCase", u"[Window Position]\r\nShowCmd=3\r\n",
                                  "window position", "SHOWCMD", "3"},
                    Utf16ReadCase{"beyondAscii", u"[S]\r\nk=Z\u00fcrich \u20ac \U0001D11E\r\n", "S",
                                  "k", "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9d\x84\x9e"},
                    Utf16ReadCase{"lfLines", u"[S]\na=1\nk=two words\n", "S", "k", "two words"},
                    Utf16ReadCase{"missingKey", u"[S]\r\nj=1\r\n", "S", "k", "<default>"},
                    Utf16ReadCase{"halfASurrogatePair", u"[S]\r\nk=a\xd800z\r\n", "S", "k",
                                  "a\xef\xbf\xbdz"}),
    [](const testing::TestParamInfo<Utf16ReadCase>& p) { return std::string(p.param.name); });

// The writes are given in UTF-8, as section, key and value, while before and after hold the file's
// text without its mark; Utf16File adds that.
struct Utf16WriteCase {
  const char* name;
  std::u16string before;
  std::vector<std::tuple<const char*, const char*, const char*>> writes;
  std::u16string after;
};

class ProfileWriteUtf16 : public testing::TestWithParam<Utf16WriteCase> {};

TEST_P(ProfileWriteUtf16, WritesBackInTheFilesEncoding) {
  const Utf16WriteCase& c = GetParam();
  for (const bool bigEndian : {false, true}) {
    TempDir dir;
    const fs::path file = dir.Path() / "u.ini";
    WriteAll(file, Utf16File(c.before, bigEndian));
    for (const auto& [section, key, value] : c.writes) {
      ASSERT_EQ(WritePrivateProfileStringA(section, key, value, file.c_str()), TRUE);
    }
    // Comparing the raw bytes checks the mark, the byte order and the text at once. A single line
    // added in UTF-8 would make the file differ.
    EXPECT_EQ(ReadAll(file), Utf16File(c.after, bigEndian))
        << (bigEndian ? "big-endian" : "little-endian");
    // The program's own save, through TIniFile, the same.
    WriteAll(file, Utf16File(c.before, bigEndian));
    {
      TIniFile ini(QString::fromStdString(file.string()));
      for (const auto& [section, key, value] : c.writes) {
        // A null key means erasing the section in the profile function. QString has no such
        // meaning for it, so the class is asked through its own EraseSection.
        if (key == nullptr) {
          ini.EraseSection(QString::fromUtf8(section));
        } else {
          ini.WriteString(QString::fromUtf8(section), QString::fromUtf8(key),
                          QString::fromUtf8(value));
        }
      }
      // The file is compared only after UpdateFile has run and the object has gone out of scope,
      // so nothing it holds can be written later.
      ini.UpdateFile();
    }
    EXPECT_EQ(ReadAll(file), Utf16File(c.after, bigEndian))
        << "TIniFile, " << (bigEndian ? "big-endian" : "little-endian");
  }
}

// New lines follow the file: CRLF for the added key, the blank line and the new section where the
// file has CRLF. A file holding only the mark has no line end to copy and gets LF, but it stays
// UTF-16 because the mark alone decides the encoding.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWriteUtf16,
    testing::Values(
        Utf16WriteCase{"replacesInPlace",
                       u"[S]\r\na=1\r\nb=2\r\n",
                       {{"S", "a", "9"}},
                       u"[S]\r\na=9\r\nb=2\r\n"},
        Utf16WriteCase{
            "appendsKeyAndSection",
            u"[Window Position]\r\nShowCmd=1\r\n",
            {{"Window Position", "Xpos_Text", "Z\xc3\xbcrich"}, {"T", "c", "\xf0\x9d\x84\x9e"}},
            u"[Window Position]\r\nShowCmd=1\r\nXpos_Text=Z\u00fcrich\r\n\r\n[T]\r\nc="
            u"\U0001D11E\r\n"},
        Utf16WriteCase{
            "erasesASection", u"[S]\na=1\n[T]\nb=2\n", {{"S", nullptr, nullptr}}, u"[T]\nb=2\n"},
        Utf16WriteCase{"justTheMark", u"", {{"S", "a", "1"}}, u"[S]\na=1\n"}),
    [](const testing::TestParamInfo<Utf16WriteCase>& p) { return std::string(p.param.name); });

// A UTF-8 file that opens with the byte-order mark, as Notepad saved "UTF-8" until 2019: its first
// section is found behind the mark, and a save keeps the mark and every byte after it.
struct Utf8MarkCase {
  const char* name;
  std::string before;
  std::vector<std::tuple<const char*, const char*, const char*>> writes;
  std::string after;
};

class ProfileUtf8Mark : public testing::TestWithParam<Utf8MarkCase> {};

TEST_P(ProfileUtf8Mark, FirstSectionFoundAndMarkKept) {
  const Utf8MarkCase& c = GetParam();
  const std::string mark = "\xEF\xBB\xBF";
  TempDir dir;
  const fs::path file = dir.Path() / "u.ini";
  WriteAll(file, mark + c.before);
  // Were the mark taken as part of the first line, that line would not begin with a bracket, the
  // section would not be found and the default would come back.
  EXPECT_EQ(Get(file, "Window Position", "ShowCmd", "<default>").value, "1");
  for (const auto& [section, key, value] : c.writes) {
    ASSERT_EQ(WritePrivateProfileStringA(section, key, value, file.c_str()), TRUE);
  }
  EXPECT_EQ(ReadAll(file), mark + c.after);
  // Puts the original content back, since the profile function has already changed the file and
  // the class must start from the same point.
  WriteAll(file, mark + c.before);
  {
    TIniFile ini(QString::fromStdString(file.string()));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Window Position"), QStringLiteral("ShowCmd"),
                             QStringLiteral("<default>")),
              QStringLiteral("1"));
    // Each case in this table has a key, so no erase branch is needed as in the UTF-16 test.
    for (const auto& [section, key, value] : c.writes) {
      ini.WriteString(QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(value));
    }
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadAll(file), mark + c.after) << "TIniFile";
}

// In addsNoSecondHeader a save that missed the section behind the mark would append another
// [Window Position] at the end. The expected text has the new key under the header that is already
// there.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileUtf8Mark,
    testing::Values(Utf8MarkCase{"replacesInTheFirstSection",
                                 "[Window Position]\r\nShowCmd=1\r\nXpos_Text=5\r\n",
                                 {{"Window Position", "Xpos_Text", "Z\xc3\xbcrich"}},
                                 "[Window Position]\r\nShowCmd=1\r\nXpos_Text=Z\xc3\xbcrich\r\n"},
                    Utf8MarkCase{"addsNoSecondHeader",
                                 "[Window Position]\nShowCmd=1\n",
                                 {{"Window Position", "Visible", "1"}},
                                 "[Window Position]\nShowCmd=1\nVisible=1\n"}),
    [](const testing::TestParamInfo<Utf8MarkCase>& p) { return std::string(p.param.name); });

// A file with a mark and an odd byte at its end, or nothing after the mark, reads without a crash.
TEST(ProfileDamage, Utf16CutShortReadsWithoutACrash) {
  TempDir dir;
  const fs::path file = dir.Path() / "u.ini";
  // The text is 10 units, so 20 bytes after the 2 of the mark; the added x is a 23rd byte with no
  // partner. The entry before it must still be found.
  WriteAll(file, Utf16File(u"[S]\r\nk=v\r\n", false) + "x");
  EXPECT_EQ(Get(file, "S", "k", "d").value, "v");
  // A mark with no text is an empty file, so the default is returned.
  WriteAll(file, "\xFE\xFF");
  EXPECT_EQ(Get(file, "S", "k", "d").value, "d");
  // One byte is only half a mark, too short to compare with either of them in full.
  WriteAll(file, "\xFF");
  EXPECT_EQ(Get(file, "S", "k", "d").value, "d");
}

TEST(ProfileDamage, BinaryGarbageLongLinesAndNoLineEndsReadWithoutACrash) {
  TempDir dir;
  const fs::path file = dir.Path() / "garbage.ini";
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::string garbage;
  for (int i = 0; i < 3'000'000; ++i) {
    garbage.push_back(static_cast<char>(random() % 256));
  }
  // No line ends at all, NULs, brackets and equals signs among the bytes, a very long "value".
  garbage.erase(std::remove(garbage.begin(), garbage.end(), '\n'), garbage.end());
  garbage = "[S]key=" + garbage + "[S]\rkey=\0x";
  WriteAll(file, garbage);
  const Read read = Get(file, "S", "key", "fallback");
  // Only the bound is checked, as what a read of random bytes returns is of no interest; 2047
  // follows from the buffer size Get uses.
  EXPECT_LE(read.length, 2047u);
  EXPECT_EQ(Get(file, "Window Position", "Flags", "none").value, "none");
  // A write to the damaged file works and keeps the bytes that were there.
  ASSERT_EQ(WritePrivateProfileStringA("T", "k", "v", file.c_str()), TRUE);
  // Reading back through the file shows that the new section can be found after some three million
  // bytes of garbage.
  EXPECT_EQ(Get(file, "T", "k", "d").value, "v");
}

TEST(ProfileLocation, BareNameLivesInTheConfigDirectory) {
  TempDir dir;
  // Neither config nor nested exists yet, so the save below has to make both directories before it
  // can create the file.
  const fs::path config = dir.Path() / "config" / "nested";
  // The environment is changed for the whole process, which is why the variable is removed again
  // at the end of the test.
  ASSERT_EQ(setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
  EXPECT_EQ(ProfileFile::Resolve("Quandrel.ini"), (config / "Quandrel.ini").string());
  ASSERT_EQ(WritePrivateProfileStringA("S", "k", "v", "Quandrel.ini"), TRUE);
  EXPECT_EQ(ReadAll(config / "Quandrel.ini"), "[S]\nk=v\n");
  // The bare name is used for reading too, so the read has to resolve it to the same place as the
  // write did.
  EXPECT_EQ(Get("Quandrel.ini", "S", "k", "d").value, "v");
  // A relative XDG_CONFIG_HOME is not a configuration directory; ~/.config is.
  ASSERT_EQ(setenv("XDG_CONFIG_HOME", "relative", 1), 0);
  ASSERT_EQ(setenv("HOME", dir.Path().c_str(), 1), 0);
  EXPECT_EQ(ProfileFile::Resolve("Quandrel.ini"), (dir.Path() / ".config/Quandrel.ini").string());
  unsetenv("XDG_CONFIG_HOME");
}

struct IntegerCase {
  const char* text;
  // nullopt means the text is not taken as an integer at all, which keeps it apart from a valid 0.
  std::optional<int> expected;
};

class IniInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, DecimalAndHexadecimal) {
  EXPECT_EQ(IniValueRules::ToInteger(QString::fromUtf8(GetParam().text)), GetParam().expected)
      << GetParam().text;
}

// The sign stands before the prefix, so -$10 is -16. Hexadecimal may fill all 32 bits and is taken
// as two's complement, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit and is refused.
// Decimal must fit the signed range, so 2147483648 is refused. A prefix without digits, inner
// blanks and trailing letters are refused as well. The smallest int is spelled as a subtraction
// because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Table, IniInteger,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"318", 318}, IntegerCase{"-1", -1},
                    IntegerCase{"+7", 7}, IntegerCase{"$1F", 31}, IntegerCase{"0x10", 16},
                    IntegerCase{"0X10", 16}, IntegerCase{"x10", 16}, IntegerCase{"X1a", 26},
                    IntegerCase{"-$10", -16}, IntegerCase{"-0x10", -16},
                    IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", -2147483647 - 1},
                    IntegerCase{"2147483648", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"12a", std::nullopt}, IntegerCase{"$", std::nullopt},
                    IntegerCase{"0x", std::nullopt}, IntegerCase{"- 1", std::nullopt},
                    IntegerCase{"1.5", std::nullopt}, IntegerCase{"$1G", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}));

struct WritingCase {
  const char* text;
  const char* expected;
};

class IniWriting : public testing::TestWithParam<WritingCase> {};

TEST_P(IniWriting, StripsAndQuotes) {
  EXPECT_EQ(IniValueRules::ForWriting(QString::fromUtf8(GetParam().text)).toStdString(),
            GetParam().expected);
}

// Blanks and control characters go from both ends, 0x7F does not, and it also shields the blank
// before it. A text already in a pair of equal quotes gets an extra pair of double quotes, because
// reading takes one pair off. A lone quote, a quote at one end only and a mixed pair lose nothing
// on reading and are left alone.
INSTANTIATE_TEST_SUITE_P(Table, IniWriting,
                         testing::Values(WritingCase{"  text \t", "text"},
                                         WritingCase{"\x01\x1F a b \x7F", "a b \x7F"},
                                         WritingCase{"\"quoted\"", "\"\"quoted\"\""},
                                         WritingCase{" 'single' ", "\"'single'\""},
                                         WritingCase{"\"half", "\"half"},
                                         WritingCase{"'mixed\"", "'mixed\""}, WritingCase{"", ""},
                                         WritingCase{"\"", "\""}));

// What is written reads back as it was (blanks around it apart).
TEST(IniRoundTrip, QuotedTextsSurviveAWriteAndARead) {
  TempDir dir;
  const fs::path file = dir.Path() / "round.ini";
  // Traced for 'both': it is written as "'both'", the read drops the double quotes and 'both' is
  // back. For a"b" the two ends differ, so it is written and read unchanged. Without the extra
  // pair the first five or so shapes of fully quoted text would come back bare.
  for (const char* text : {"\"both\"", "'both'", "\"", "'", "''", "\"\"", "a\"b\"", "\"x'"}) {
    const std::string written = IniValueRules::ForWriting(QString::fromUtf8(text)).toStdString();
    ASSERT_EQ(WritePrivateProfileStringA("S", "k", written.c_str(), file.c_str()), TRUE);
    EXPECT_EQ(Get(file, "S", "k", "d").value, text);
  }
}

// A value is one line of the file whatever it holds: a line end in it would start a line of its
// own, which reads as an entry or a section.
TEST(IniLineEnds, AValueWithLineEndsIsWrittenOnOneLine) {
  TempDir dir;
  const fs::path file = dir.Path() / "lines.ini";
  // The file is kept between rounds, so the first makes the entry and the later ones replace it; a
  // stray line from any round would still be there in the next comparison.
  for (const char* lineEnd : {"\n", "\r", "\r\n"}) {
    const std::string end = lineEnd;
    {
      TIniFile ini(QString::fromStdString(file.string()));
      // If the line ends went through, the file would gain a section T with an entry j.
      ini.WriteString(QStringLiteral("S"), QStringLiteral("k"),
                      QString::fromStdString("1" + end + "[T]" + end + "j=2" + end));
      ini.UpdateFile();
    }
    // Each CR and each LF becomes one blank, so CRLF leaves two: k=1, two blanks, [T], two blanks,
    // j=2, two blanks. The blanks at the end are written as well, and the line itself ends in LF
    // in each round.
    const std::string blanks(end.size(), ' ');
    EXPECT_EQ(ReadAll(file), "[S]\nk=1" + blanks + "[T]" + blanks + "j=2" + blanks + "\n")
        << "line end of " << end.size() << " characters";
    // The bracketed text now stands inside a value, so no section T may be found and the default
    // is returned.
    EXPECT_EQ(Get(file, "T", "j", "none").value, "none");
  }
}

}  // namespace
