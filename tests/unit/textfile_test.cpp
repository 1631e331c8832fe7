/*
 * Runs the text file layer on real files in a temporary folder and compares exit codes, console
 * messages and the bytes left on disk. An operation that fails leaves its error pending, and a
 * later Check() collects it through IOCheck, so several operations can run before one check. Saves
 * are tried through a temporary file renamed over the old one, through links, and in place where
 * the folder refuses that. Injected faults, child processes, file locks and kills produce the
 * failures that ordinary calls would not.
 */
#include "platform/textfile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/files/file_faults.h"
#include "platform/files/io_error.h"
#include "test_files.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own, as the shell works in its current directory.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override { UseHost(host); }
  // InjectFileFault names no file, so an armed fault would outlive the test that set it. Clearing
  // here also covers a test that leaves early through an ASSERT.
  void TearDown() override { ClearFileFaults(); }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) { return ReadFile(name); }

  // The I/O check after an operation: the exit code it ends with, or 0.
  static int Check() { return ExitCodeOf(IOCheck); }

  // What a folder holds, names sorted: a temporary file left over shows here.
  static std::vector<std::string> Entries(const fs::path& where = ".") {
    std::vector<std::string> names;
    // The iterator leaves out just "." and "..", so temporary files, whose names begin with a dot,
    // are listed too. Its order is unspecified, hence the sort before lists are compared.
    for (const auto& entry : fs::directory_iterator(where))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the colour dialog does: open, check, number and line end, check, close, check.
  // The exit code of the first check that ends the program, or 0.
  int RewriteWith(int32_t value) {
    TextFile file;
    OpenForWriting(file, "config.cfg");
    // A failed open returns without a close, so whatever the open had created must already be gone
    // by then.
    if (const int code = Check()) return code;
    WriteInteger(file, value);
    WriteLineEnd(file);
    // A short number still sits in the buffer here, so a disk error usually shows at the check
    // after the close and not at this one.
    if (const int code = Check()) return code;
    CloseFile(file);
    return Check();
  }

  TestHost host;
  // Must stay declared before folder, which binds to this object's path; members are initialised
  // in declaration order.
  TemporaryCurrentFolder current{"rovos-textfile"};
  const fs::path& folder = current.path();
};

// What the file layer keeps of an open file, as a shell's file variable could show it.
template <typename File>
concept ShowsItsFile = requires(File& f) {
  // A requires expression respects access control, so a private member of this name counts as not
  // shown. One reachable name out of the five is enough to make the concept true.
  f.fd;
}
|| requires(File& f) {
  f.buffer;
}
|| requires(File& f) {
  f.name;
}
|| requires(File& f) {
  f.target;
}
|| requires(File& f) {
  f.temp;
};

TEST(FileVariable, IsAPlainValueThatShowsTheShellNothingOfItsFile) {
  EXPECT_FALSE(ShowsItsFile<TextFile>);
  // Declared and closed without a step of its own, and never assigned, as Pascal has it.
  EXPECT_TRUE(std::is_nothrow_default_constructible_v<TextFile>);
  // Leaving scope does nothing to the file, so a save is finished by CloseFile and not by a
  // destructor.
  EXPECT_TRUE(std::is_trivially_destructible_v<TextFile>);
  EXPECT_FALSE(std::is_copy_assignable_v<TextFile>);
}

TEST_F(TextFiles, ANewFileVariableIsClosed) {
  TextFile file;
  // The default state must already read as closed: the close reports an error instead of acting on
  // some leftover descriptor.
  CloseFile(file);
  EXPECT_EQ(Check(), kFileNotOpen);
}

TEST(IntegerToken, ParsesAsDosDoes) {
  // The empty token counts as a good 0. Decimal numbers must fit the signed 32-bit range, while a
  // dollar number may fill all 32 bits, so $FFFFFFFF gives -1 but 4294967295 in decimal would be
  // too large. A sign goes before the dollar: -$10 is -16 and $-1 is refused.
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
    // 99 is none of the expected results, so a parse that reports success without storing anything
    // is caught. After a refused token the stored value is left open by this test.
    int32_t value = 99;
    EXPECT_EQ(ParseIntegerToken(c.token, value), c.ok) << '"' << c.token << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.token;
    }
  }
}

TEST_F(TextFiles, ReadIntegerSkipsBlanksAndStopsAtTheTokenEnd) {
  // A token ends at a blank, a control byte or the end of the file, and holds at most 32
  // characters. Thirty-one zeros and a 7 make exactly 32 and read as 7; with one more zero the 7
  // is the 33rd character and the result is 0. Bad numbers store 0 as well as raising 106. Some
  // literals are split in two because a hex escape would otherwise swallow the digits after it.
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
    // Runs even after a bad number: the pending 106 must come through this call unchanged.
    SkipToNextLine(file);
    EXPECT_EQ(Check(), c.code) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    CloseFile(file);
    // Collects whatever the close left pending, so that it cannot show up in the next case.
    Check();
  }
}

TEST_F(TextFiles, ABadNumberIsReportedWithItsOffsetInTheFile) {
  // The three blanks take offsets 0 to 2, so the bad token starts at 3, which is the number after
  // the colon in the message.
  Write("config.cfg", "   x1\r\n");
  TextFile file;
  OpenForReading(file, "config.cfg");
  int32_t value;
  ReadInteger(file, value);
  EXPECT_EQ(Check(), 106);
  EXPECT_EQ(host.console, "Runtime error 106 at 0012:0003.\n");
}

TEST_F(TextFiles, SkipToNextLineConsumesOneLineEnd) {
  Write("config.cfg", "1 junk\r\n2\r\n");
  TextFile file;
  OpenForReading(file, "config.cfg");
  int32_t first, second;
  ReadInteger(file, first);
  // The first read stops at the blank after 1. Without this skip the second read would meet "junk"
  // and end with 106.
  SkipToNextLine(file);
  ReadInteger(file, second);
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(TextFiles, WritingFifteenAndALineEndLeavesFourBytes) {
  TextFile file;
  // Longer than the new contents, so any bytes of the old file that survived the rewrite would
  // show after the line end.
  Write("config.cfg", "old contents that are longer");
  OpenForWriting(file, "config.cfg");
  WriteInteger(file, 15);
  WriteLineEnd(file);
  CloseFile(file);
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(Read("config.cfg"), "15\r\n");
  // The same variable is opened again after its close, which must leave it ready for another file.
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
  // The system lets a folder be opened for reading, so a successful open does not yet prove there
  // is a file; the refusal has to be there at the check right after the open.
  fs::create_directory("config.cfg");
  TextFile file;
  OpenForReading(file, "config.cfg");
  EXPECT_EQ(Check(), 5);
}

TEST_F(TextFiles, WritingToAFullDiskEndsWithError101) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // This device accepts being opened and fails writes with ENOSPC, so the open must pass its check
  // and the error comes up later.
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

TEST_F(TextFiles, TheOldFileStaysWholeUntilTheRewriteIsClosed) {
  Write("config.cfg", "7\r\n");
  TextFile file;
  OpenForWriting(file, "config.cfg");
  WriteInteger(file, 12);
  WriteLineEnd(file);
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Read("config.cfg"), "7\r\n") << "written, not yet closed";
  CloseFile(file);
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Read("config.cfg"), "12\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"}) << "no temporary file left";
}

TEST_F(TextFiles, ARewriteKeepsTheFilesPermissionsAndANewFileGetsTheUsualOnes) {
  Write("config.cfg", "7\r\n");
  // Mode 0640 differs from the 0644 a new file gets under the usual umask, so a rewrite that fell
  // back to default permissions would be noticed.
  fs::permissions("config.cfg",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(RewriteWith(2), 0);
  EXPECT_EQ(fs::status("config.cfg").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::remove("config.cfg");
  // The umask belongs to the whole process, so the old value is kept and put back. With 022, 0666
  // becomes 0644.
  const mode_t mask = umask(022);
  ASSERT_EQ(RewriteWith(2), 0);
  umask(mask);
  EXPECT_EQ(fs::status("config.cfg").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read)
      << "0666 less the umask, as a file made by open would have";
}

TEST_F(TextFiles, ThroughASymbolicLinkTheFileItNamesIsReplacedAndTheLinkStays) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
    std::string target;                                      // the file rewritten
    bool target_exists;
  } cases[] = {
      {"relative link into a folder", {{"config.cfg", "store/real.cfg"}}, "store/real.cfg", true},
      {"absolute link", {{"config.cfg", "@/store/real.cfg"}}, "store/real.cfg", true},
      {"link to a link, the second relative to its own folder",
       {{"config.cfg", "store/link.cfg"}, {"store/link.cfg", "real.cfg"}},
       "store/real.cfg",
       true},
      {"dangling link: the file it names is created",
       {{"config.cfg", "store/new.cfg"}},
       "store/new.cfg",
       false},
  };
  for (const auto& c : cases) {
    fs::remove_all("store");
    // Removing a link takes away the link and not the file it names, which is why the store folder
    // is cleared separately.
    fs::remove("config.cfg");
    fs::create_directory("store");
    if (c.target_exists) Write(c.target, "7\r\n");
    for (const auto& [link, names] : c.links) {
      // "@" stands for the test's own folder, whose path is known only at run time. Dropping the
      // first two characters leaves "store/real.cfg" to be appended to it.
      const std::string to = names.front() == '@' ? (folder / names.substr(2)).string() : names;
      fs::create_symlink(to, link);
    }
    ASSERT_EQ(RewriteWith(9), 0) << c.what;
    EXPECT_EQ(Read(c.target), "9\r\n") << c.what;
    for (const auto& link : c.links) {
      EXPECT_TRUE(fs::is_symlink(link.first)) << c.what << ": " << link.first;
    }
    EXPECT_EQ(Read("config.cfg"), "9\r\n") << c.what;
    // Resolving the second link of a chain against the current folder instead of its own would
    // leave a stray real.cfg here.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"config.cfg", "store"})) << c.what;
    // The target's folder is searched as well, because a rename works within one file system and
    // the temporary file therefore belongs beside the file it replaces.
    std::vector<std::string> in_store = Entries("store");
    EXPECT_EQ(std::count_if(in_store.begin(), in_store.end(),
                            [](const std::string& n) { return n.front() == '.'; }),
              0)
        << c.what << ": a temporary file left in the link's target folder";
  }
}

// Every step of a rewrite that can fail, failed: the program ends with the
// host's code, the old file is whole and no temporary file is left.
TEST_F(TextFiles, AFailedRewriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  // The part of the message before the colon tells the operation, 0011 for the open and 0016 for
  // the close. The part after it is the system error in hexadecimal: ENOSPC is 28 on Linux, hence
  // 001C, and EROFS is 30, hence 001E. A write that takes no byte has no system error, so it shows
  // 0000 and still ends with 101.
  const struct {
    const char* what;
    FileStep step;
    int system_errno;
    int code;
    const char* message;
  } cases[] = {
      {"a read-only disk refuses the temporary file", FileStep::kOpen, EROFS, 5,
       "Runtime error 005 at 0011:001E.\n"},
      {"too many open files", FileStep::kOpen, EMFILE, 4, "Runtime error 004 at 0011:0018.\n"},
      {"disk full while writing", FileStep::kWrite, ENOSPC, 101,
       "Runtime error 101 at 0016:001C.\n"},
      {"no byte could be written", FileStep::kWrite, 0, 101, "Runtime error 101 at 0016:0000.\n"},
      {"the flush to the disk fails", FileStep::kSync, EIO, 29,
       "Runtime error 029 at 0016:0005.\n"},
      {"the disk fills up at the flush", FileStep::kSync, ENOSPC, 101,
       "Runtime error 101 at 0016:001C.\n"},
      {"the close fails", FileStep::kClose, EIO, 29, "Runtime error 029 at 0016:0005.\n"},
      {"the old file is busy (a mount point)", FileStep::kRename, EBUSY, 5,
       "Runtime error 005 at 0016:0010.\n"},
      {"the rename finds the disk full", FileStep::kRename, ENOSPC, 101,
       "Runtime error 101 at 0016:001C.\n"},
  };
  for (const auto& c : cases) {
    for (const bool through_link : {false, true}) {
      fs::remove_all("store");
      fs::remove("config.cfg");
      const std::string old_file = through_link ? "store/real.cfg" : "config.cfg";
      if (through_link) {
        fs::create_directory("store");
        fs::create_symlink(old_file, "config.cfg");
      }
      Write(old_file, "7\r\n");
      // The console text accumulates, so it is emptied for the comparison with a single message.
      host.console.clear();
      InjectFileFault(c.step, c.system_errno);
      EXPECT_EQ(RewriteWith(12), c.code) << c.what << (through_link ? ", through a link" : "");
      EXPECT_EQ(host.console, c.message) << c.what;
      // Holds for the flush and the close too, so both must come before the rename: once the new
      // file has taken the name, the 7 is gone.
      EXPECT_EQ(Read(old_file), "7\r\n") << c.what << (through_link ? ", through a link" : "");
      const std::vector<std::string> expected =
          through_link ? std::vector<std::string>{"config.cfg", "store"}
                       : std::vector<std::string>{"config.cfg"};
      EXPECT_EQ(Entries(), expected) << c.what;
      if (through_link) {
        EXPECT_EQ(Entries("store"), std::vector<std::string>{"real.cfg"}) << c.what;
        EXPECT_TRUE(fs::is_symlink("config.cfg")) << c.what;
      }
      // Disarms the fault before the next round, which injects a different one.
      ClearFileFaults();
    }
  }
}

TEST_F(TextFiles, AWriteThatFailsBeforeTheCloseRemovesTheTemporaryFileAtOnce) {
  // More than the buffer holds, so that a write itself goes to the disk.
  Write("config.cfg", "7\r\n");
  TextFile file;
  OpenForWriting(file, "config.cfg");
  ASSERT_EQ(Check(), 0);
  InjectFileFault(FileStep::kWrite, ENOSPC);
  // 200 numbers of four digits make 800 bytes. The calls after the failing one go on, and must
  // neither replace the pending error nor bring the temporary file back.
  for (int i = 0; i < 200; ++i) WriteInteger(file, 1234);
  EXPECT_EQ(Check(), 101);
  // 0014 is the write, where a failing close would show 0016. The file is not closed in this test,
  // so the clean-up has to happen at the failure itself.
  EXPECT_EQ(host.console, "Runtime error 101 at 0014:001C.\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});
  EXPECT_EQ(Read("config.cfg"), "7\r\n");
}

TEST_F(TextFiles, RewritesTheSystemRefusesLeaveNothingBehind) {
  const struct {
    const char* what;
    void (*make)();
    int code;
  } cases[] = {
      {"config.cfg is a folder", [] { fs::create_directory("config.cfg"); }, 5},
      {"a link into a folder that does not exist",
       [] { fs::create_symlink("missing/real.cfg", "config.cfg"); }, 2},
      {"a link that names itself", [] { fs::create_symlink("config.cfg", "config.cfg"); }, 3},
  };
  for (const auto& c : cases) {
    // remove_all because the previous case may have left a folder under this name; on a link it
    // removes the link alone.
    fs::remove_all("config.cfg");
    c.make();
    // Taken after make(), so the comparison below covers both a leftover temporary file and the
    // loss of what was there.
    const std::vector<std::string> before = Entries();
    EXPECT_EQ(RewriteWith(12), c.code) << c.what;
    EXPECT_EQ(Entries(), before) << c.what;
  }
}

TEST_F(TextFiles, OnlyTheFirst64KiBAreRead) {
  // With kReadLimit - 2 blanks the digits "12" take the last two offsets, 65534 and 65535. The
  // letters after them lie past the limit, so the token ends cleanly and gives 12 where the whole
  // file would give 106. Zero bytes are skipped like blanks.
  const struct {
    const char* what;
    std::string bytes;
    int32_t value;
    int code;
  } cases[] = {
      {"64 KiB of blanks, then a number: the number lies beyond the end",
       std::string(kReadLimit, ' ') + "7\r\n", 0, 0},
      {"the same in zero bytes", std::string(kReadLimit, '\0') + "7", 0, 0},
      {"a number in the last two bytes", std::string(kReadLimit - 2, ' ') + "12", 12, 0},
      {"the end cuts a bad number to a good one", std::string(kReadLimit - 2, ' ') + "12ab", 12, 0},
      {"a bad number at the last offset", std::string(kReadLimit - 1, ' ') + "x", 0, 106},
  };
  for (const auto& c : cases) {
    Write("config.cfg", c.bytes);
    // Emptied in each round, so the comparison after the loop sees the last case's message alone.
    // Its bad letter sits at offset 65535, printed as FFFF.
    host.console.clear();
    TextFile file;
    OpenForReading(file, "config.cfg");
    int32_t value = 99;
    ReadInteger(file, value);
    SkipToNextLine(file);
    EXPECT_EQ(Check(), c.code) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    CloseFile(file);
    Check();
  }
  EXPECT_EQ(host.console, "Runtime error 106 at 0012:FFFF.\n") << "the last offset fits";
}

// Each under the test runner's time limit: a reader that never ends fails it.
TEST_F(TextFiles, AnEndlessDeviceIsReadToAnEnd) {
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    if (!fs::exists(device)) continue;
    fs::remove("config.cfg");
    fs::create_symlink(device, "config.cfg");
    TextFile file;
    OpenForReading(file, "config.cfg");
    ASSERT_EQ(Check(), 0) << device;
    int32_t value = 99;
    ReadInteger(file, value);
    SkipToNextLine(file);
    const int code = Check();
    // Random bytes may start with a digit, a letter or an end mark, so either code is right; what
    // matters is that the read returns. Zero bytes count as blanks and would be skipped forever
    // without the read limit.
    EXPECT_TRUE(code == 0 || code == 106) << device << ": " << code;
    if (std::string_view(device) == "/dev/zero") {
      EXPECT_EQ(value, 0) << "no number before the end, as in an empty file";
    }
    CloseFile(file);
    EXPECT_EQ(Check(), 0) << device;
  }
}

TEST_F(TextFiles, APipeOrSocketIsRefusedAtOnceForReadingAndWriting) {
  const struct {
    const char* what;
    // A plain function pointer suffices because the lambdas capture nothing. An ASSERT inside one
    // leaves just that lambda, not the test.
    void (*make)();
  } kinds[] = {
      {"a pipe", [] { ASSERT_EQ(mkfifo("config.cfg", 0600), 0) << std::strerror(errno); }},
      {"a socket",
       [] {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "config.cfg");
         // Binding creates the socket's entry in the folder, and the entry stays after the
         // descriptor is closed. The relative name keeps the path short enough for sun_path.
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
             << std::strerror(errno);
         close(fd);
       }},
  };
  for (const auto& kind : kinds) {
    for (const bool through_link : {false, true}) {
      fs::remove_all("store");
      fs::remove("config.cfg");
      kind.make();
      if (through_link) {
        fs::create_directory("store");
        // make() creates its object as config.cfg, so for the linked round it is moved into the
        // store folder and a link takes its place.
        fs::rename("config.cfg", "store/special");
        fs::create_symlink("store/special", "config.cfg");
      }
      const std::string what = kind.what + std::string(through_link ? ", through a link" : "");
      host.console.clear();
      TextFile file;
      OpenForReading(file, "config.cfg");
      // A plain open of a pipe for reading waits until a writer comes, which would hang the
      // program here; the refusal must not depend on a partner.
      EXPECT_EQ(Check(), 5) << what;
      EXPECT_EQ(RewriteWith(4), 5) << what;
      // One message comes from the open for reading and one from the open for writing. 0006 is
      // ENXIO on Linux, and both kinds are reported with it.
      EXPECT_EQ(host.console,
                "Runtime error 005 at 0010:0006.\n"
                "Runtime error 005 at 0011:0006.\n")
          << what;
      // symlink_status does not follow links, so this looks at the pipe or socket entry itself and
      // shows that no plain file was renamed over it.
      EXPECT_EQ(
          fs::symlink_status(through_link ? "store/special" : "config.cfg").type(),
          std::string_view(kind.what) == "a pipe" ? fs::file_type::fifo : fs::file_type::socket)
          << what << ": left as it was";
    }
  }
}

TEST_F(TextFiles, ACharacterDeviceIsReadAndWrittenAsItIs) {
  fs::create_symlink("/dev/null", "config.cfg");
  TextFile file;
  int32_t value = 99;
  OpenForReading(file, "config.cfg");
  ReadInteger(file, value);
  CloseFile(file);
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(value, 0) << "empty, as the device reads";
  // The device keeps nothing that could be read back, so the checks are the exit code, the
  // surviving link and a folder without leftovers.
  EXPECT_EQ(RewriteWith(4), 0);
  EXPECT_TRUE(fs::is_symlink("config.cfg"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});
}

// A pid that no longer runs: a child's, once it has been reaped.
pid_t DeadPid() {
  const pid_t child = fork();
  // _exit skips the exit handlers and buffered output copied from the test process, which would
  // otherwise run or print twice.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still names a process.
  waitpid(child, nullptr, 0);
  return child;
}

// Another process holding the lock on a file, as a live writer holds its
// temporary file's; it lets go when the object goes.
class LockHolder {
 public:
  // Starts a child that takes the lock and reports through a pipe. The constructor returns after
  // that report, so locked() is settled by then and the test cannot run ahead of the lock.
  explicit LockHolder(const std::string& name) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child opens the file itself: a flock belongs to the open file description, so the lock
      // is held by the child alone.
      const int fd = open(name.c_str(), O_RDWR);
      const char done = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'l' : 'x';
      if (write(ready[1], &done, 1) != 1) _exit(1);
      // Keeps the descriptor open, and with it the lock, until the destructor's signal ends the
      // child.
      pause();
      _exit(0);
    }
    char done = 0;
    if (read(ready[0], &done, 1) != 1) done = 0;
    locked_ = done == 'l';
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() {
    // Covers a failed pipe or fork, where pid_ is -1. kill with -1 would signal every process the
    // user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting makes sure the child is gone, and its lock with it, before the destructor returns.
    waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(TextFiles, TemporaryFilesCarryAMarkAndAreLockedWhileTheirWriterLives) {
  Write("config.cfg", "7\r\n");
  TextFile file;
  OpenForWriting(file, "config.cfg");
  ASSERT_EQ(Check(), 0);
  // A dot sorts before "c", so the first of the two entries is the temporary file.
  const std::vector<std::string> during = Entries();
  ASSERT_EQ(during.size(), 2u);
  // The name is a dot, the target's name, the mark, the writer's process id and six more
  // characters. The clean-up relies on this exact form, as the lists further down show.
  const std::string prefix = ".config.cfg.rovos-tmp." + std::to_string(getpid()) + ".";
  EXPECT_EQ(during[0].substr(0, prefix.size()), prefix) << during[0];
  EXPECT_EQ(during[0].size(), prefix.size() + 6) << during[0];
  {
    const int other = open(during[0].c_str(), O_RDWR);
    // Locks taken through separate opens conflict even within one process, so no second process is
    // needed here. LOCK_NB makes the call fail instead of waiting for the writer.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the writer holds the lock while it writes";
    close(other);
  }
  CloseFile(file);
  ASSERT_EQ(Check(), 0);

  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(getpid());
  // A user's own files that look alike, and files of other writers' kinds.
  const std::vector<std::string> kept = {
      ".config.cfg.2024.backup",
      ".config.cfg.99999.old-01",
      ".config.cfg." + dead + ".abcdef",  // the old pattern: it could be anyone's
      ".config.cfg.rovos-tmp." + dead + ".abc",
      ".config.cfg.rovos-tmp." + dead + ".abcdefg",
      ".config.cfg.rovos-tmp." + dead + ".ab-def",
      ".config.cfg.rovos-tmp.x" + dead + ".abcdef",
      ".config.cfg.rovos-tmp..abcdef",
      ".other.cfg.rovos-tmp." + dead + ".aaaaaa",
      "config.cfg.rovos-tmp." + dead + ".aaaaaa",
  };
  // Unlocked, whatever the id in the name says: a killed writer's, in this
  // PID namespace or another, or on another machine.
  const std::vector<std::string> gone = {".config.cfg.rovos-tmp." + dead + ".abcdef",
                                         ".config.cfg.rovos-tmp." + live + ".ZZ0000",
                                         ".config.cfg.rovos-tmp.1.Zz9999"};
  for (const auto& name : kept) Write(name, "1");
  for (const auto& name : gone) Write(name, "1");
  // A live writer's, though its id names no process here.
  const std::string locked = ".config.cfg.rovos-tmp." + dead + ".L0cked";
  Write(locked, "1");
  // Has to live until the save below is done. The lock is all that tells this file from the ones
  // in gone.
  const LockHolder holder(locked);
  ASSERT_TRUE(holder.locked());
  // Of the pattern but not a file: never opened through, never waited on.
  const std::vector<std::string> not_files = {".config.cfg.rovos-tmp." + dead + ".Pipe00",
                                              ".config.cfg.rovos-tmp." + dead + ".Link00",
                                              ".config.cfg.rovos-tmp." + dead + ".Fold00"};
  // Opening this to try its lock could block, so the clean-up must look at the entry's type first.
  ASSERT_EQ(mkfifo(not_files[0].c_str(), 0600), 0);
  Write("aim", "1");
  fs::create_symlink("aim", not_files[1]);
  fs::create_directory(not_files[2]);
  fs::create_directory("store");
  // Two leftovers go into the store folder: this one is named after config.cfg and the later one
  // after real.cfg. The first save must leave both, and the save through link.cfg must remove just
  // the second.
  Write("store/.config.cfg.rovos-tmp." + dead + ".abcdef", "1");
  fs::create_symlink("store/real.cfg", "link.cfg");
  Write("store/real.cfg", "1\r\n");
  Write("store/.real.cfg.rovos-tmp." + dead + ".abcdef", "1");

  // Saving config.cfg triggers the clean-up of its own leftovers in the current folder. The names
  // in gone are missing from the expected list.
  ASSERT_EQ(RewriteWith(9), 0);
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), not_files.begin(), not_files.end());
  expected.insert(expected.end(), {locked, "aim", "config.cfg", "link.cfg", "store"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Entries("store").size(), 3u) << "another folder's are not looked at";

  // Through a link, the leftovers beside the file it names go.
  TextFile through;
  // The pattern is built from the name of the link's target, real.cfg, and not from link.cfg.
  OpenForWriting(through, "link.cfg");
  WriteInteger(through, 2);
  CloseFile(through);
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Entries("store"),
            (std::vector<std::string>{".config.cfg.rovos-tmp." + dead + ".abcdef", "real.cfg"}));
}

// Two instances saving in one folder, one of them in a PID namespace of its
// own as in a container, where the other's id names no process: neither
// takes the other's live temporary file for a dead writer's. Every save
// succeeds and every read between finds a whole number.
TEST_F(TextFiles, TwoInstancesSaveSideBySideAcrossPidNamespaces) {
  constexpr int kSaves = 1000;
  for (const bool namespaced : {false, true}) {
    const bool can_unshare = geteuid() == 0;
    if (namespaced && !can_unshare) GTEST_SKIP() << "a PID namespace of its own needs root";
    Write("config.cfg", "7\r\n");
    auto instance = [&](int value) {
      const pid_t child = fork();
      // The parent returns with the child's id. The child does not leave the lambda and ends
      // through _exit, so the rest of the test runs once.
      if (child != 0) return child;
      // The saves run in the child's child: the first process of the new namespace.
      if (namespaced && value == 5) {
        // unshare moves later children into the new namespace but not the caller, hence the second
        // fork.
        if (unshare(CLONE_NEWPID) != 0) _exit(125);
        const pid_t inner = fork();
        if (inner < 0) _exit(125);
        if (inner != 0) {
          int status = 0;
          waitpid(inner, &status, 0);
          // Passes the inner process's exit code up unchanged, so 1 and 2 keep their meaning; 124
          // and 125 mark trouble with the set-up itself.
          _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
        }
      }
      for (int i = 0; i < kSaves; ++i) {
        if (RewriteWith(value) != 0) _exit(1);
        TextFile file;
        int32_t read_back = -1;
        OpenForReading(file, "config.cfg");
        ReadInteger(file, read_back);
        CloseFile(file);
        // The initial 7 is not accepted: this instance has finished a save of its own before the
        // first read, so the file must hold one of the two saved numbers.
        if (Check() != 0 || (read_back != 5 && read_back != 12)) _exit(2);
      }
      _exit(0);
    };
    const pid_t first = instance(5), second = instance(12);
    // Both children are started before either is waited for, so the saves overlap.
    for (const pid_t child : {first, second}) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << (namespaced ? "across namespaces" : "side by side") << ": status " << status
          << " (1: a save failed, 2: a torn or lost number)";
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"}) << "nothing left behind";
  }
}

// What the host refuses of a folder, made to happen where root runs the test;
// the real folders, as the user nobody, are in disk_failure_test.cpp.
TEST_F(TextFiles, WhereTheFolderRefusesTheTemporaryFileOrTheRenameTheFileIsWrittenInPlace) {
  const struct {
    const char* what;
    FileStep step;
    int system_errno;
  } cases[] = {
      {"a folder the user may not write", FileStep::kOpen, EACCES},
      {"a folder that refuses new files", FileStep::kOpen, EPERM},
      {"a sticky folder and another user's file", FileStep::kRename, EPERM},
      {"a rename the folder refuses", FileStep::kRename, EACCES},
  };
  for (const auto& c : cases) {
    // The second text is longer than the new contents, so writing in place without cutting the
    // file would leave part of it behind.
    for (const char* old_bytes : {"7\r\n", "12 and more\r\nsecond line\r\n"}) {
      fs::remove("config.cfg");
      Write("config.cfg", old_bytes);
      fs::permissions("config.cfg", fs::perms::owner_read | fs::perms::owner_write);
      struct stat before;
      ASSERT_EQ(stat("config.cfg", &before), 0);
      host.console.clear();
      // Armed before the open, because in the first two cases it is the creation of the temporary
      // file that fails. In the rename cases the temporary file is complete before the refusal and
      // must be removed afterwards.
      InjectFileFault(c.step, c.system_errno);
      TextFile file;
      OpenForWriting(file, "config.cfg");
      WriteInteger(file, 3);
      WriteLineEnd(file);
      ASSERT_EQ(Check(), 0) << c.what;
      EXPECT_EQ(Read("config.cfg"), old_bytes) << c.what << ": nothing written before the close";
      CloseFile(file);
      EXPECT_EQ(Check(), 0) << c.what << ": " << host.console;
      EXPECT_EQ(Read("config.cfg"), "3\r\n") << c.what;
      struct stat after;
      ASSERT_EQ(stat("config.cfg", &after), 0);
      // A rename would bring the temporary file's inode to this name; an unchanged number shows
      // the old file itself was written.
      EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the same file, written over";
      EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
      EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"}) << c.what;
      ClearFileFaults();
    }
  }
}

TEST_F(TextFiles, WritingInPlaceFailsWithTheSameCodes) {
  // With no old file there is nothing to write into, and the message carries the folder's refusal:
  // EACCES is 13, hence 000D, and not the 0002 of a missing file.
  const struct {
    const char* what;
    bool exists;
    FileStep step;
    int system_errno;
    int code;
    const char* message;
  } cases[] = {
      {"no file to write in place", false, FileStep::kOpen, EACCES, 5,
       "Runtime error 005 at 0011:000D.\n"},
      {"the disk is full", true, FileStep::kWrite, ENOSPC, 101,
       "Runtime error 101 at 0016:001C.\n"},
      {"the flush to the disk fails", true, FileStep::kSync, EIO, 29,
       "Runtime error 029 at 0016:0005.\n"},
      {"the close fails", true, FileStep::kClose, EIO, 29, "Runtime error 029 at 0016:0005.\n"},
  };
  for (const auto& c : cases) {
    fs::remove("config.cfg");
    if (c.exists) Write("config.cfg", "7\r\n");
    host.console.clear();
    InjectFileFault(FileStep::kOpen, EACCES);  // the folder refuses the temporary file
    // Two faults are then armed together: the first forces the save into the in-place path and the
    // second fails a step within it.
    if (c.step != FileStep::kOpen) InjectFileFault(c.step, c.system_errno);
    EXPECT_EQ(RewriteWith(12), c.code) << c.what;
    EXPECT_EQ(host.console, c.message) << c.what;
    // Where no file existed, the failed save must not leave an empty one.
    EXPECT_EQ(Entries(),
              c.exists ? std::vector<std::string>{"config.cfg"} : std::vector<std::string>{})
        << c.what;
    ClearFileFaults();
  }
}

// Saves without end in a child process, killed at a random moment, again and
// again: config.cfg holds the old number or the new one after every kill,
// both where the temporary file is renamed over it and where the folder
// makes the save write it in place; the next save removes the temporary
// files the killed ones left.
// The kills are timed from the saving child's own pace, so that on a fast
// machine and on a slow, loaded one alike some meet a finished save and some
// land inside one: the child reports every finished save through a pipe, and
// each kill waits for 0 to 3 reports, then a random part of a save's measured
// duration.
TEST_F(TextFiles, AKillDuringASaveLeavesTheOldNumberOrTheNewOne) {
  constexpr int kKills = 300;
  constexpr uid_t kNobody = 65534;
  // The fixed seed repeats the drawn delays from run to run; where a kill lands still depends on
  // the machine.
  std::mt19937 random(16);
  for (const bool in_place : {false, true}) {
    const std::string what = in_place ? "in place" : "through a temporary file";
    Write("config.cfg", "7\r\n");
    // In place: a folder the saving user may not write, its config.cfg writable.
    ASSERT_EQ(chmod("config.cfg", 0666), 0);
    // Creating or renaming needs write permission on the folder, while writing an existing file
    // needs it on the file. Mode 0555 with a 0666 file therefore rules out the temporary file and
    // still allows the save in place.
    ASSERT_EQ(chmod(".", in_place ? 0555 : 0755), 0);
    std::set<int32_t> seen;
    int leftovers = 0;
    auto save_time = std::chrono::microseconds(1000);
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
      int reports[2];
      ASSERT_EQ(pipe(reports), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(reports[0]);
        // Root ignores the folder's mode, so the child gives up its rights first. The groups go
        // before the user id, because after setresuid the process may no longer change them.
        if (geteuid() == 0 && in_place &&
            (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
             setresuid(kNobody, kNobody, kNobody) != 0))
          _exit(126);
        for (int i = 0;; ++i) {
          // The two numbers alternate, so consecutive saves differ and the value found tells which
          // of them finished last.
          if (RewriteWith(i % 2 == 0 ? 12 : 5) != 0) _exit(1);
          const char done = 's';
          if (write(reports[1], &done, 1) != 1) _exit(1);
        }
      }
      // With the parent's write end closed, a read after the child's death returns 0 instead of
      // waiting forever.
      close(reports[1]);
      const int finished = std::uniform_int_distribution<int>(0, 3)(random);
      auto last = std::chrono::steady_clock::now();
      bool child_ended = false;
      for (int i = 0; i < finished && !child_ended; ++i) {
        char done = 0;
        child_ended = read(reports[0], &done, 1) != 1;
        const auto now = std::chrono::steady_clock::now();
        // The first report also includes the child's start, so it serves as a starting point only.
        // With three reports the second and third are timed and the last timing is kept; with none
        // or one the earlier estimate stays.
        if (i > 0) save_time = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
        last = now;
      }
      const auto into_the_next =
          std::uniform_int_distribution<int64_t>(0, save_time.count())(random);
      std::this_thread::sleep_for(std::chrono::microseconds(into_the_next));
      kill(child, SIGKILL);
      close(reports[0]);
      int status = 0;
      waitpid(child, &status, 0);
      // A child that ended by itself had a failed save or report, and the kill would then prove
      // nothing.
      ASSERT_TRUE(WIFSIGNALED(status))
          << what << ": the saving child ended by itself, status " << status;
      TextFile file;
      int32_t value = -1;
      OpenForReading(file, "config.cfg");
      ReadInteger(file, value);
      CloseFile(file);
      ASSERT_EQ(Check(), 0) << what;
      // 7 is possible until a first save has completed. The file is not reset between kills, so
      // each new child starts from whatever the last one left.
      ASSERT_TRUE(value == 7 || value == 5 || value == 12)
          << what << ", kill " << kill_number << ": config.cfg holds \"" << Read("config.cfg")
          << '"';
      seen.insert(value);
      // Less one for config.cfg itself. The count serves the failure text below.
      leftovers = static_cast<int>(Entries().size()) - 1;
    }
    EXPECT_TRUE(seen.count(5) && seen.count(12)) << what << ": the kills never met a finished save";
    // Restores the folder's write permission, which the clean-up needs to delete entries and the
    // last save needs for its own temporary file.
    ASSERT_EQ(chmod(".", 0755), 0);
    ASSERT_EQ(RewriteWith(3), 0) << what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"})
        << what << ": the leftovers of killed saves stay (" << leftovers << " after the last kill)";
  }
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
  // Both spellings now exist side by side, which takes a file system that tells upper from lower
  // case.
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
  // The rewrite keeps the spelling found on disk and creates no second file under the name asked
  // for.
  EXPECT_EQ(Read("CONFIG.CFG"), "4");
  EXPECT_FALSE(fs::exists("config.cfg"));
}

TEST_F(TextFiles, ANameTooLongToHoldIsNeverCutToAnotherFilesName) {
  // Its first 255 bytes name a file that could be: the name itself cannot.
  fs::create_directory("d");
  const std::string name = "d/" + std::string(300, 'x');
  Write("d/" + std::string(253, 'x'), "7\r\n");
  TextFile file;
  OpenForReading(file, name.c_str());
  EXPECT_EQ(Check(), 2) << "no file is found under it";
  // The refused open leaves its error pending, and the write and the close that follow on the
  // unopened file must not replace it with one of their own.
  OpenForWriting(file, name.c_str());
  WriteInteger(file, 4);
  CloseFile(file);
  EXPECT_EQ(Check(), 2) << "refused, rather than the shorter name written";
  EXPECT_EQ(Read("d/" + std::string(253, 'x')), "7\r\n")
      << "the shorter name's file is not rewritten";
  EXPECT_EQ(Entries("d").size(), 1U);
  EXPECT_EQ(Entries(), std::vector<std::string>{"d"}) << "no temporary file left";
}

TEST_F(TextFiles, AFailedConsoleWriteEndsWithTheHostsCode) {
  // Makes the host's console refuse output with ENOSPC, so a console write goes through the same
  // check as a file and ends with the same 101 as a full disk.
  host.console_fails = true;
  host.console_errno = ENOSPC;
  ConsoleWrite("hello");
  EXPECT_EQ(Check(), 101);
}

// A fault of the disk itself is DOS's write fault, or its read fault where
// it met a read; a disk that is only full stays 101.
TEST_F(TextFiles, AFaultOfTheDiskIsAWriteOrAReadFault) {
  const struct {
    IoOperation operation;
    int code;
  } cases[] = {{IoOperation::kCloseFile, 29},      {IoOperation::kWriteInteger, 29},
               {IoOperation::kOpenForWriting, 29}, {IoOperation::kReadInteger, 30},
               {IoOperation::kSkipToNextLine, 30}, {IoOperation::kOpenForReading, 30}};
  for (const auto& c : cases) {
    // Raises the error directly, without a file, so the operation alone decides between 29 and 30
    // for the same EIO. Check() clears it for the next round.
    FailIoWithSystemError(c.operation, EIO);
    EXPECT_EQ(Check(), c.code) << static_cast<int>(c.operation);
  }
}

TEST(DosErrors, SystemErrorsBecomeDosCodes) {
  // Several system errors share one code: EACCES, EPERM and EROFS all become 5, and a used-up
  // quota counts as a full disk. This function is not told the operation, so EIO gives 29 here,
  // the write fault.
  const struct {
    int host;
    int dos;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},   {ENFILE, 4},   {EACCES, 5},
               {EPERM, 5},  {EROFS, 5},   {ENOSPC, 101}, {EDQUOT, 101}, {EIO, 29}};
  for (const auto& c : cases) EXPECT_EQ(DosErrorCode(c.host), c.dos) << c.host;
}

}  // namespace
