/*
 * Checks reading and writing of text files against the numbers, line ends and error codes of DOS.
 * The file tests run in a fixture that makes a fresh folder current and installs a host living in
 * the test's own process. The tests take no error from the file calls themselves: they run one or
 * several, then call Check, which yields the exit code of an error still pending. The message that
 * goes with it ends up in the host's console string, where some tests compare it word for word.
 */
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_host.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own, as the shell works in its current directory.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHost(host);
    // The running test's name is part of the folder's name, so two different tests never share
    // files.
    folder = fs::temp_directory_path() /
             ("rovos-textfile-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was stopped before TearDown may have left the folder behind, and its old files
    // would change what a test finds.
    fs::remove_all(folder);
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so that the process isn't left in a current directory
    // that no longer exists.
    fs::current_path(previous);
    fs::remove_all(folder);
  }

  static void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps \r\n and control bytes as given. The stream is a temporary, closed at the
    // end of the statement, so the bytes are in the file before the test opens it.
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, just as an empty one does.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // The I/O check after an operation: the exit code it ends with, or 0.
  int Check() {
    try {
      // The host's Exit throws ProgramExit instead of ending the process, which is what lets the
      // code be returned from here.
      IOCheck();
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
    return 0;
  }

  TestHost host;
  fs::path folder, previous;
};

TEST(IntegerToken, ParsesAsDosDoes) {
  // Decimal tokens must fit a signed 32-bit number, but hexadecimal ones may fill all 32 bits:
  // 2147483648 is refused while $FFFFFFFF gives -1. A sign goes before the dollar, so -$10 is -16
  // and $-1 is refused. The lowest value is written as a subtraction because 2147483648 doesn't
  // fit an int.
  const struct {
    const char* token;
    bool ok;
    int32_t value;
  } cases[] = {
      {"", true, 0},
      {"15", true, 15},
      {"$F", true, 15},
      {"$f", true, 15},
      {"+7", true, 7},
      {"-1", true, -1},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$FFFFFFFF", true, -1},
      {"$7FFFFFFF", true, 2147483647},
      {"$100000000", false, 0},
      {"-$10", true, -16},
      {"$", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"12ab", false, 0},
      {"a", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"$G", false, 0},
      {"$-1", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 99, so a parse that reports success without storing a value is noticed.
    int32_t value = 99;
    EXPECT_EQ(ParseIntegerToken(c.token, value), c.ok) << '"' << c.token << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.token;
    }
  }
}

TEST_F(TextFiles, ReadIntegerSkipsBlanksAndStopsAtTheTokenEnd) {
  // A token is at most 32 characters: 31 zeros and a 7 give 7, but after 32 zeros the 7 is left
  // out and the result is 0. The literals with \x are split because the escape would otherwise
  // take the digits after it as its own.
  const struct {
    const char* what;
    std::string bytes;
    int32_t value;
    int code;
  } cases[] = {
      {"empty file", "", 0, 0},
      {"blanks and line ends only", " \t\r\n \r\n", 0, 0},
      {"two blanks, 15, a line end", "  15\r\n", 15, 0},
      {"dollar F", "$F", 15, 0},
      {"plus seven", "+7", 7, 0},
      {"minus one", "-1\r\n", -1, 0},
      {"number then text on the line", "12 abc\r\nxyz", 12, 0},
      {"digits then letters", "12ab\r\n", 0, 106},
      {"a letter alone", "a", 0, 106},
      {"end-of-file mark first",
       "\x1a"
       "15",
       0, 0},
      {"end-of-file mark ends the token",
       "15\x1a"
       "99",
       15, 0},
      {"a control byte ends the token",
       "15\x01"
       "9",
       15, 0},
      {"CR without LF", "4\r5", 4, 0},
      {"32 digits are one token", std::string(31, '0') + "7", 7, 0},
      {"the 33rd character is cut off", std::string(32, '0') + "7", 0, 0},
      {"a 33-digit number overflows in its first 32", std::string(32, '9') + "9", 0, 106},
      {"bytes above 127 are not digits", "1\xb5", 0, 106},
  };
  for (const auto& c : cases) {
    Write("config.cfg", c.bytes);
    TextFile file;
    OpenForReading(file, "config.cfg");
    ASSERT_EQ(Check(), 0) << c.what;
    int32_t value = 99;
    ReadInteger(file, value);
    // Runs before the check on purpose: after a bad number the 106 must still be pending once the
    // rest of the line has been skipped.
    SkipToNextLine(file);
    EXPECT_EQ(Check(), c.code) << c.what;
    // Rows that fail expect 0, not the 99 set above, so a refused token must still overwrite the
    // variable.
    EXPECT_EQ(value, c.value) << c.what;
    CloseFile(file);
    // Takes up anything the close left pending, which the next case's first check would otherwise
    // report as its own.
    Check();
  }
}

TEST_F(TextFiles, ABadNumberIsReportedWithItsOffsetInTheFile) {
  Write("config.cfg", "   x1\r\n");
  TextFile file;
  OpenForReading(file, "config.cfg");
  int32_t value;
  ReadInteger(file, value);
  EXPECT_EQ(Check(), 106);
  // Three blanks come before the x, so the bad token starts at offset 3, the 0003 after the colon.
  EXPECT_EQ(host.console, "Runtime error 106 at 0012:0003.\n");
}

TEST_F(TextFiles, SkipToNextLineConsumesOneLineEnd) {
  Write("config.cfg", "1 junk\r\n2\r\n");
  TextFile file;
  OpenForReading(file, "config.cfg");
  int32_t first, second;
  ReadInteger(file, first);
  SkipToNextLine(file);
  ReadInteger(file, second);
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(TextFiles, WritingFifteenAndALineEndLeavesFourBytes) {
  TextFile file;
  // The old contents are longer than the new, so a file that wasn't cut to nothing on opening
  // would keep a tail after the 15.
  Write("config.cfg", "old contents that are longer");
  OpenForWriting(file, "config.cfg");
  WriteInteger(file, 15);
  WriteLineEnd(file);
  CloseFile(file);
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(Read("config.cfg"), "15\r\n");
  OpenForWriting(file, "new.cfg");
  WriteInteger(file, -12);
  CloseFile(file);
  EXPECT_EQ(Read("new.cfg"), "-12") << "created, with a sign and nothing else";
}

TEST_F(TextFiles, OpeningAMissingFileEndsWithError2) {
  TextFile file;
  OpenForReading(file, "config.cfg");
  EXPECT_EQ(Check(), 2);
  EXPECT_EQ(host.console, "Runtime error 002 at 0010:0002.\n");
}

TEST_F(TextFiles, OpeningAFolderIsAccessDenied) {
  // On Linux a folder can be opened read-only without an error, so a plain open would not be
  // enough to get this refusal.
  fs::create_directory("config.cfg");
  TextFile file;
  OpenForReading(file, "config.cfg");
  EXPECT_EQ(Check(), 5);
}

TEST_F(TextFiles, WritingToAFullDiskEndsWithError101) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Every write to /dev/full fails with ENOSPC, though opening it works; the link gives it an
  // ordinary name in the test's folder.
  fs::create_symlink("/dev/full", "config.cfg");
  TextFile file;
  OpenForWriting(file, "config.cfg");
  ASSERT_EQ(Check(), 0);
  WriteInteger(file, 3);
  WriteLineEnd(file);
  CloseFile(file);
  EXPECT_EQ(Check(), 101);
  EXPECT_EQ(host.console, "Runtime error 101 at 0016:001C.\n") << "the close wrote out the buffer";
}

TEST_F(TextFiles, NamesAreFoundWhateverTheirCaseExactMatchFirst) {
  Write("CONFIG.CFG", "8\r\n");
  TextFile file;
  int32_t value = 0;
  OpenForReading(file, "config.cfg");
  ReadInteger(file, value);
  CloseFile(file);
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(value, 8);
  // Now both spellings exist side by side, which takes a file system that tells upper case from
  // lower.
  Write("config.cfg", "9\r\n");
  OpenForReading(file, "config.cfg");
  ReadInteger(file, value);
  CloseFile(file);
  EXPECT_EQ(value, 9) << "the exact name wins";
  // Rewriting finds the file DOS would have found.
  fs::remove("config.cfg");
  OpenForWriting(file, "config.cfg");
  WriteInteger(file, 4);
  CloseFile(file);
  EXPECT_EQ(Read("CONFIG.CFG"), "4");
  // The write went into the existing CONFIG.CFG and made no second file under the name asked for.
  EXPECT_FALSE(fs::exists("config.cfg"));
}

TEST_F(TextFiles, AFailedConsoleWriteEndsWithTheHostsCode) {
  host.console_fails = true;
  // ENOSPC from the console ends in the same 101 as a full disk does for a file.
  host.console_errno = ENOSPC;
  ConsoleWrite("hello");
  EXPECT_EQ(Check(), 101);
}

TEST(DosErrors, HostErrorsBecomeDosCodes) {
  // Several host errors share one DOS code: a used-up quota counts as a full disk, and a read-only
  // file system as access denied.
  const struct {
    int host;
    int dos;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},   {ENFILE, 4},  {EACCES, 5},
               {EPERM, 5},  {EROFS, 5},   {ENOSPC, 101}, {EDQUOT, 101}};
  for (const auto& c : cases) EXPECT_EQ(DosErrorCode(c.host), c.dos) << c.host;
}

}  // namespace
