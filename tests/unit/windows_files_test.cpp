// The file layer's rules in their Windows form, run under Wine by
// windows_test.sh: a rewrite replaces the old file at once or not at all and
// leaves no temporary file; a killed writer's leftover goes and a live
// writer's stays; what Windows refuses ends with DOS's own codes; names are
// found in any case; paths of any script and length are used; the names of
// one file are one file, as Windows opens them, and no output of a run
// shares a file it reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos_names.h"
#include "platform/files/file_faults.h"
#include "platform/files/file_identity.h"
#include "platform/files/io_error.h"
#include "platform/files/run_files.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/wide_paths_windows.h"
#include "platform/textfile.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, current while the test runs.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHost(host);
    previous = fs::current_path();
    folder = PathFromUtf8(MakeTemporaryFolder("rovos-files-"));
    ASSERT_FALSE(folder.empty());
    fs::current_path(folder);
  }
  void TearDown() override {
    ClearFileFaults();
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What the folder holds, hidden files too, names sorted.
  static std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.push_back(Utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  // The I/O check after an operation: the exit code it ends with, or 0.
  static int Check() { return ExitCodeOf(IOCheck); }
  // What the colour dialog does; the exit code of the first check that fails, or 0.
  int RewriteWith(int32_t value, const char* name = "config.cfg") {
    TextFile file;
    OpenForWriting(file, name);
    if (const int code = Check()) return code;
    WriteInteger(file, value);
    WriteLineEnd(file);
    if (const int code = Check()) return code;
    CloseFile(file);
    return Check();
  }
  int ReadBack(int32_t& value) {
    TextFile file;
    OpenForReading(file, "config.cfg");
    if (const int code = Check()) return code;
    ReadInteger(file, value);
    CloseFile(file);
    return Check();
  }

  TestHost host;
  fs::path previous, folder;
};

TEST_F(WindowsFiles, TheOldFileStaysWholeUntilTheCloseThenIsReplacedLeavingNothingElse) {
  Write("config.cfg", "7\r\n");
  TextFile file;
  OpenForWriting(file, "config.cfg");
  ASSERT_EQ(Check(), 0);
  WriteInteger(file, 9);
  WriteLineEnd(file);
  ASSERT_EQ(Entries().size(), 2u) << "no temporary file beside the old one";
  EXPECT_EQ(Read("config.cfg"), "7\r\n");
  CloseFile(file);
  ASSERT_EQ(Check(), 0);
  EXPECT_EQ(Read("config.cfg"), "9\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});
  // The temporary file was hidden; the file in its place is not.
  EXPECT_EQ(GetFileAttributesW(L"config.cfg") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(WindowsFiles, AFailedRewriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const struct {
    FileStep step;
    int windows_error;
    int code;
  } cases[] = {
      {FileStep::kOpen, ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
      {FileStep::kWrite, ERROR_DISK_FULL, kDiskFull},
      {FileStep::kWrite, 0, kDiskFull},  // nothing taken at all
      {FileStep::kSync, ERROR_HANDLE_DISK_FULL, kDiskFull},
      {FileStep::kRename, ERROR_SHARING_VIOLATION, kAccessDenied},
  };
  for (const auto& c : cases) {
    Write("config.cfg", "7\r\n");
    InjectFileFault(c.step, c.windows_error);
    EXPECT_EQ(RewriteWith(9), c.code) << int(c.step) << " " << c.windows_error;
    EXPECT_EQ(Read("config.cfg"), "7\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});
    ClearFileFaults();
  }
}

TEST_F(WindowsFiles, WhereTheFolderRefusesTheTemporaryFileTheFileIsWrittenInPlace) {
  Write("config.cfg", "1234567\r\n");
  InjectFileFault(FileStep::kOpen, ERROR_ACCESS_DENIED);
  EXPECT_EQ(RewriteWith(9), 0);
  EXPECT_EQ(Read("config.cfg"), "9\r\n") << "written over and cut to its length";
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});
}

TEST_F(WindowsFiles, AKilledWritersLeftoverGoesAndALiveWritersStays) {
  Write("config.cfg", "7\r\n");
  Write(".config.cfg.rovos-tmp.4242.dead00", "3");
  // A live writer holds its temporary file open without sharing its deletion.
  const HANDLE live =
      CreateFileW(L".config.cfg.rovos-tmp.4243.a1ive0", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  Write("other.cfg.rovos-tmp.1.000000", "not ours");
  Write(".config.cfg.rovos-tmp.7.toolong0", "not of our form");
  EXPECT_EQ(RewriteWith(9), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{".config.cfg.rovos-tmp.4243.a1ive0",
                                                 ".config.cfg.rovos-tmp.7.toolong0", "config.cfg",
                                                 "other.cfg.rovos-tmp.1.000000"}));
  CloseHandle(live);
  EXPECT_EQ(Read("config.cfg"), "9\r\n");
}

TEST_F(WindowsFiles, WhatWindowsRefusesEndsWithDosCodes) {
  int32_t value = -1;
  EXPECT_EQ(ReadBack(value), kFileNotFound) << "no config.cfg";
  fs::create_directory("config.cfg");
  EXPECT_EQ(ReadBack(value), kAccessDenied) << "a folder";
  EXPECT_EQ(RewriteWith(9), kAccessDenied) << "a folder";
  fs::remove("config.cfg");
  // A file its owner made read-only stays as it is.
  Write("config.cfg", "7\r\n");
  ASSERT_TRUE(SetFileAttributesW(L"config.cfg", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RewriteWith(9), kAccessDenied);
  EXPECT_EQ(Read("config.cfg"), "7\r\n");
  EXPECT_NE(GetFileAttributesW(L"config.cfg") & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesW(L"config.cfg", FILE_ATTRIBUTE_NORMAL);
  // Held open by another program that shares nothing.
  const HANDLE held =
      CreateFileW(L"config.cfg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadBack(value), kAccessDenied);
  CloseHandle(held);
  EXPECT_EQ(ReadBack(value), 0);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});
}

TEST_F(WindowsFiles, NamesAreFoundWhateverTheirCaseAndKeepIt) {
  Write("CONFIG.CFG", "5\r\n");
  char found[kDosNameMax];
  ASSERT_TRUE(FindDosName("config.cfg", found));
  EXPECT_STREQ(found, "CONFIG.CFG");
  int32_t value = -1;
  EXPECT_EQ(ReadBack(value), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(RewriteWith(12), 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{"CONFIG.CFG"});
  EXPECT_EQ(Read("CONFIG.CFG"), "12\r\n");
  EXPECT_FALSE(FindDosName("conf*.cfg", found)) << "a wildcard is no name";
}

TEST_F(WindowsFiles, PathsOfAnyScriptAndLengthAreUsed) {
  // A folder with a long name of several scripts, as deep as the current
  // folder may be, and a picture's path beyond the old 260 characters.
  const std::string part =
      "Plocha \xC4\x8Dierna \xC5\xBElt\xC3\xA1 \xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";
  fs::path deep = fs::current_path();
  while (Utf8FromPath(deep).size() < 200) deep /= PathFromUtf8(part);
  fs::create_directories(deep);
  fs::current_path(deep);
  Write("config.cfg", "7\r\n");
  EXPECT_EQ(RewriteWith(4), 0);
  int32_t value = -1;
  EXPECT_EQ(ReadBack(value), 0);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(Entries(), std::vector<std::string>{"config.cfg"});

  fs::path deeper = deep;
  while (Utf8FromPath(deeper).size() < 300) deeper /= PathFromUtf8(part);
  std::error_code error;
  fs::create_directories(WidePath(Utf8FromPath(deeper)), error);
  ASSERT_FALSE(error) << error.message();
  const std::string picture = Utf8FromPath(deeper / PathFromUtf8("obr\xC3\xA1zok.png"));
  std::FILE* file = OpenSystemFile(picture.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_GE(std::fputs("PNG", file), 0);
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_NE(GetFileAttributesW(WidePath(picture).c_str()), INVALID_FILE_ATTRIBUTES);
  fs::current_path(folder);
  fs::remove_all(WidePath(Utf8FromPath(folder / PathFromUtf8(part))), error);
}

// The short name Windows gives a long one.
std::string ShortName(const wchar_t* name) {
  wchar_t short_name[MAX_PATH];
  const DWORD length = GetShortPathNameW(name, short_name, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? "" : Utf8Of(short_name);
}

TEST_F(WindowsFiles, TheNamesOfOneFileAreOneFileAsWindowsOpensIt) {
  Write("config.cfg", "7\r\n");
  Write("a long script name.txt", "wait 5\n");
  ASSERT_TRUE(CreateHardLinkW(L"hard.gif", L"config.cfg", nullptr));
  const std::optional<FileIdentity> settings = IdentityOf("config.cfg");
  ASSERT_TRUE(settings);
  for (const char* name :
       {"CONFIG.CFG", "config.cfg.", "config.cfg ", "Config.Cfg. .", ".\\config.cfg", "hard.gif"})
    EXPECT_EQ(IdentityOf(name), settings) << name;
  const std::string short_name = ShortName(L"a long script name.txt");
  ASSERT_NE(short_name, "");
  ASSERT_NE(short_name, "a long script name.txt");
  EXPECT_EQ(IdentityOf(short_name.c_str()), IdentityOf("a long script name.txt")) << short_name;
  EXPECT_NE(IdentityOf("a long script name.txt"), settings);
  EXPECT_FALSE(IdentityOf("NUL")) << "a device is no file of a disk";
  EXPECT_FALSE(IdentityOf("missing.gif"));
  // Where a new file would lie, by every spelling of its name.
  EXPECT_TRUE(PlaceOf("new.gif"));
  for (const char* name : {"NEW.GIF", "new.gif. ", "nowhere\\..\\new.gif"})
    EXPECT_EQ(PlaceOf(name), PlaceOf("new.gif")) << name;
  EXPECT_NE(PlaceOf("new.png"), PlaceOf("new.gif"));
}

TEST_F(WindowsFiles, NoOutputOfARunSharesAFileItReadsOrWrites) {
  Write("config.cfg", "7\r\n");
  Write("LITT.CHR", "a font");
  Write("a long script name.txt", "wait 5\n");
  RunFiles files;
  files.TakeShellFiles();
  files.TakeScript("a long script name.txt");
  const std::string settings = "config.cfg holds the shell's settings; a movie never replaces it";
  const std::string font = "LITT.CHR is the shell's font; a movie never replaces it";
  const std::string script = "it is the script that runs; a movie never replaces it";
  const struct {
    std::string name, problem;
  } cases[] = {
      {"config.cfg.", settings},
      {"CONFIG.CFG ", settings},
      {"LITT.CHR.", font},
      {"litt.chr", font},
      {ShortName(L"a long script name.txt"), script},
      {"A LONG SCRIPT NAME.TXT.", script},
      {"movie.gif", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(files.Problem(c.name.c_str(), "a movie"), c.problem) << c.name;
  EXPECT_EQ(files.TakeOutput("movie.gif", "a movie"), "");
  EXPECT_EQ(files.Problem("MOVIE.GIF.", "a picture"),
            "the run writes a movie there; a picture never replaces it");
  EXPECT_EQ(files.Problem("other.png", "a picture"), "");
  EXPECT_EQ(Read("config.cfg"), "7\r\n");
}

TEST(WindowsDosErrors, WindowsErrorsAreDosCodesWhereTheFailureIsTheSame) {
  const struct {
    int windows_error, code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, kPathNotFound},
      {ERROR_INVALID_NAME, kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, kAccessDenied},
      {ERROR_SHARING_VIOLATION, kAccessDenied},
      {ERROR_WRITE_PROTECT, kAccessDenied},
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, kDiskFull},
      {ERROR_WRITE_FAULT, kWriteFault},
      {ERROR_IO_DEVICE, kWriteFault},
      {ERROR_READ_FAULT, kReadFault},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorCode(c.windows_error), c.code) << c.windows_error;
}

}  // namespace
