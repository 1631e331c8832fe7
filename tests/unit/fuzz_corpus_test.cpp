// The fuzzer's seed corpus, replayed on every test run: each file, as one
// token and as the whole of config.cfg, is read as the reference rules say.
// The reference itself is pinned to hand-worked cases first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config_check.h"
#include "config_reference.h"
#include "platform/textfile.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

TEST(ConfigReference, ReadsTokensAsTheRulesSay) {
  const struct {
    const char* token;
    std::optional<int32_t> value;
  } cases[] = {
      {"", 0},
      {"15", 15},
      {"$F", 15},
      {"$ff", 255},
      {"+7", 7},
      {"-1", -1},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT32_MIN},
      {"$100000000", std::nullopt},
      {"$00000000000000000000000000000FF", 255},
      {"12ab", std::nullopt},
      {"a", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"+-1", std::nullopt},
      {"$-1", std::nullopt},
      {"0x10", std::nullopt},
      {"$G", std::nullopt},
      {"99999999999999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReferenceToken(c.token), c.value) << c.token;
}

TEST(ConfigReference, FindsTheFirstToken) {
  using namespace std::string_literals;
  const struct {
    std::string file;
    std::optional<int32_t> value;
    std::size_t offset;
  } cases[] = {
      {"", 0, 0},
      {" \t\r\n \r\n", 0, 7},
      {"  15\r\n", 15, 2},
      {"\x1a"
       "12",
       0, 0},
      {"1\x1a"
       "2",
       1, 0},
      {"  \x1a"
       "x",
       0, 2},
      {"12ab\r\n", std::nullopt, 0},
      {"\0\0 5"s, 5, 3},
      {std::string(31, '0') + "15", 1, 0},  // cut after 32 bytes
      {" " + std::string(33, '1'), std::nullopt, 1},
      {"7\r8", 7, 0},
  };
  for (const auto& c : cases) {
    const ReferenceRead read = ReferenceFirstNumber(c.file);
    EXPECT_EQ(read.value, c.value) << c.file;
    EXPECT_EQ(read.token_offset, c.offset) << c.file;
  }
}

// The start-up read works in the current directory.
class ConfigCorpus : public testing::Test {
 private:
  TemporaryCurrentFolder current_{"rovos-corpus"};
};

TEST_F(ConfigCorpus, EveryFileIsReadAsTheRulesSay) {
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(ROVOS_FUZZ_CORPUS)) {
    const std::string file = ReadFile(entry.path());
    EXPECT_EQ(CheckIntegerToken(file), "") << entry.path().filename();
    EXPECT_EQ(CheckStartupRead(file), "") << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 40) << "the corpus at " << ROVOS_FUZZ_CORPUS << " is missing files";
}

// What no file of the corpus can be. Under the test runner's time limit, as
// a start-up that waits or reads for ever fails it.
TEST_F(ConfigCorpus, PipesAndEndlessDevicesAreReadAsTheRulesSay) {
  ASSERT_EQ(mkfifo("config.cfg", 0600), 0);
  EXPECT_EQ(CheckStartupRefused(), "") << "a pipe";
  fs::remove("config.cfg");
  fs::create_symlink("/dev/zero", "config.cfg");
  EXPECT_EQ(CheckStartupReadAsIf(std::string(kReadLimit, '\0')), "") << "/dev/zero";
}

}  // namespace
