// The whole shell against a disk that fails it for real: config.cfg missing,
// a folder, unreadable; a folder or file it may not write when OK stores a
// colour; a disk that is full. Where the tests run as root, which no
// permission stops, the shell runs as the user nobody.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell_harness.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr char kStartMessage[] = "Spusta sa system R.O.V. OS BETA1, cakajte prosim...";

// Right click on the desktop, "Farba plochy", the blue swatch, OK.
constexpr char kStoreBlue[] =
    "wait 100\n"
    "click 100 100 right\n"
    "wait 400\n"
    "click 150 110\n"
    "wait 300\n"
    "click 240 175\n"
    "wait 200\n"
    "shot dialog\n"
    "click 270 330\n"
    "wait 500\n";

// What the shell's folder holds, names sorted; the harness's own results aside.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != ".results") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void Chmod(const fs::path& path, mode_t mode) {
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
}

class DiskFailures : public testing::Test {
 protected:
  void SetUp() override {
    if (!UnprivilegedShellPossible())
      GTEST_SKIP() << "running as root and unable to become the user nobody, so permissions "
                      "cannot be tried";
  }
};

TEST_F(DiskFailures, StartUpStopsBeforeGraphicsWhenConfigCfgCannotBeRead) {
  const struct {
    const char* what;
    std::function<void(const fs::path& folder)> make;
    int code;
    const char* message;
  } cases[] = {
      {"no config.cfg", [](const fs::path&) {}, 2, "Runtime error 002 at 0010:0002.\n"},
      {"a folder named config.cfg",
       [](const fs::path& folder) { fs::create_directory(folder / "config.cfg"); }, 5,
       "Runtime error 005 at 0010:0015.\n"},
      {"a config.cfg its user may not read",
       [](const fs::path& folder) {
         std::ofstream(folder / "config.cfg") << "3\r\n";
         Chmod(folder / "config.cfg", 0200);
       },
       5, "Runtime error 005 at 0010:000D.\n"},
  };
  for (const auto& c : cases) {
    const ShellRun run = RunShell({.script = "shot never\n",
                                   .config = std::nullopt,
                                   .unprivileged = true,
                                   .prepare = [&](const std::string& f) { c.make(f); }});
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    EXPECT_EQ(run.console, kStartMessage + std::string(c.message)) << c.what;
    EXPECT_TRUE(run.shots.empty()) << c.what << ": graphics was entered";
    EXPECT_TRUE(run.failures.empty()) << c.what << ": " << run.failures.front();
  }
}

// Where config.cfg may be written, the colour is stored, in place when the
// folder refuses the temporary file. Each refusal ends the program with
// access denied at the open for writing; the desktop is blue by then,
// config.cfg still holds the old colour. No temporary file is left.
TEST_F(DiskFailures, StoringAColourWhereTheUserMayNotWriteKeepsTheOldFile) {
  const struct {
    const char* what;
    mode_t folder_mode, file_mode;
    std::optional<int> code;  // none: stored, the script ran to its end
    const char* message;
    const char* file_after;
  } cases[] = {
      {"folder and file writable", 0700, 0600, std::nullopt, "", "1\r\n"},
      {"a folder the user may not write, its config.cfg writable: written in place", 0500, 0600,
       std::nullopt, "", "1\r\n"},
      {"a config.cfg the user may only read", 0700, 0400, 5, "Runtime error 005 at 0011:000D.\n",
       "3\r\n"},
      {"neither the folder nor config.cfg writable", 0500, 0400, 5,
       "Runtime error 005 at 0011:000D.\n", "3\r\n"},
  };
  for (const auto& c : cases) {
    std::string folder;
    const ShellRun run =
        RunShell({.script = kStoreBlue, .unprivileged = true, .prepare = [&](const std::string& f) {
                    folder = f;
                    Chmod(fs::path(f) / "config.cfg", c.file_mode);
                    Chmod(f, c.folder_mode);
                  }});
    Chmod(folder, 0700);
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    EXPECT_EQ(run.script_ended, !c.code) << c.what;
    EXPECT_EQ(run.console, kStartMessage + std::string(c.message)) << c.what;
    ASSERT_TRUE(run.shots.count("dialog")) << c.what << ": the colour dialog never came";
    EXPECT_EQ(PixelAt(run.Screen("dialog"), 240, 175), 1) << c.what << ": the blue swatch";
    EXPECT_EQ(ReadFile(fs::path(folder) / "config.cfg"), c.file_after) << c.what;
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"LITT.CHR", "config.cfg"})) << c.what;
  }
}

// A folder all may write with the sticky bit, as /tmp is: the user may make
// files in it but not rename over another user's config.cfg, which that
// user made writable for all. The colour is stored in place, the file stays
// its owner's, and the temporary file made for the rename is gone.
TEST_F(DiskFailures, StoringAColourInAStickyFolderOverAnotherUsersFileWritesItInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  std::string folder;
  struct stat before;
  const ShellRun run =
      RunShell({.script = kStoreBlue, .unprivileged = true, .prepare = [&](const std::string& f) {
                  folder = f;
                  const fs::path config = fs::path(f) / "config.cfg";
                  ASSERT_EQ(chown(f.c_str(), 0, 0), 0);
                  Chmod(f, 01777);
                  ASSERT_EQ(chown(config.c_str(), 0, 0), 0);
                  Chmod(config, 0666);
                  ASSERT_EQ(stat(config.c_str(), &before), 0);
                }});
  EXPECT_EQ(run.exit_code, std::nullopt) << run.console;
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(run.console, kStartMessage);
  EXPECT_EQ(ReadFile(fs::path(folder) / "config.cfg"), "1\r\n");
  struct stat after;
  ASSERT_EQ(stat((fs::path(folder) / "config.cfg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written over";
  EXPECT_EQ(after.st_uid, 0u) << "still its owner's";
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"LITT.CHR", "config.cfg"}));
}

// A small disk of its own, filled to the last block, holds the shell's folder.
class FullDisk : public testing::Test {
 protected:
  void TearDown() override {
    if (!mount_point_.empty()) umount2(mount_point_.c_str(), MNT_DETACH);
  }

  // Mounts the disk at folder/disk with the shell's files, then fills it.
  void MakeFullDisk(const fs::path& folder) {
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    if (mount("rovos-full", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") !=
        0) {
      mount_error_ = std::strerror(errno);
      return;
    }
    mount_point_ = disk.string();
    fs::copy_file(folder / "config.cfg", disk / "config.cfg");
    fs::copy_file(folder / "LITT.CHR", disk / "LITT.CHR");
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }

  std::string mount_point_, mount_error_;
};

TEST_F(FullDisk, StoringAColourOnAFullDiskEndsWith101AndKeepsTheOldFile) {
  fs::path folder;
  const ShellRun run = RunShell({.script = kStoreBlue,
                                 .prepare =
                                     [&](const std::string& f) {
                                       folder = f;
                                       MakeFullDisk(f);
                                     },
                                 .start_in = "disk"});
  if (!mount_error_.empty())
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << mount_error_
                 << "); a full disk needs root or a machine that lets a test mount one";
  const fs::path disk = folder / "disk";
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(run.console, kStartMessage + std::string("Runtime error 101 at 0016:001C.\n"))
      << "the close writes out the buffer and finds no room";
  EXPECT_EQ(ReadFile(disk / "config.cfg"), "3\r\n");
  EXPECT_EQ(Entries(disk), (std::vector<std::string>{"LITT.CHR", "config.cfg", "filler"}))
      << "no temporary file left on the disk";
}

}  // namespace
