// rovos-replay as a user runs it: a folder with config.cfg and LITT.CHR, a
// script, and what comes back on stdout, stderr and as exit code.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Printed once the shell has started. The tests use it both ways: stdout beginning with it shows
// that the shell ran, and an empty stdout that it was refused before starting.
constexpr char kStart[] = "Spusta sa system R.O.V. OS BETA1, cakajte prosim...";

// The code stays -1 unless a normal exit is seen, and no test expects -1.
struct Result {
  int code = -1;
  std::string out, err;
};

// Each test gets its own folder, set up as a user's would be with a config.cfg of 3 and the font,
// so no test sees another's files. Tests that need a different start remove or rewrite these files
// themselves.
class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rovos-replay-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's in the buffer, so the pattern has to be a
    // writable string and is copied to folder only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::ofstream(folder / "config.cfg", std::ios::binary) << "3\r\n";
    fs::copy_file(ROVOS_LITT_CHR, folder / "LITT.CHR");
  }
  void TearDown() override { fs::remove_all(folder); }

  // Writes the script over the last one as s.txt, which is why expected messages begin with that
  // name. The options go unquoted after it: the command shell splits them into words, and a
  // further file name there counts as a second script. The cd happens in the child process, so the
  // test's own working directory stays, and relative names in a script or in the options land in
  // the folder.
  Result Run(const std::string& script, const std::string& options = "") {
    std::ofstream(folder / "s.txt", std::ios::binary) << script;
    const std::string command = "cd '" + folder.string() + "' && '" ROVOS_REPLAY "' s.txt " +
                                options + " >out 2>err </dev/null";
    // std::system gives a wait status, not an exit code, so it must be taken apart. A tool killed
    // by a signal usually comes back through the command shell as a code above 128; -1 is left for
    // a command shell that did not exit by itself.
    const int status = std::system(command.c_str());
    Result result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(folder / "out");
    result.err = ReadFile(folder / "err");
    return result;
  }

  // Width and height from a PNG's header.
  std::pair<int, int> PngSize(const std::string& name) const {
    // The size ends at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4
    // each for width and height. A shorter file or one without the letters PNG gives {0, 0}, which
    // fails any comparison with a real size.
    const std::string bytes = ReadFile(folder / name);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // Reads four bytes, highest first: 00 00 02 80 gives 2 << 8 | 0x80 = 640. Without the cast to
    // unsigned char, 0x80 could be negative where char is signed, and its sign bits would swallow
    // the bytes before it.
    auto word = [&](int at) {
      int v = 0;
      for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    return {word(16), word(20)};
  }

  fs::path folder;
};

TEST_F(Replay, EndsWithTheShellsOwnCodeOrTellsWhichExpectationFailed) {
  // A run that fails for want of config.cfg names what is missing and the way out.
  const std::string hint = "rovos-replay: no config.cfg in " + fs::canonical(folder).string() +
                           "; rovos-replay --scratch runs the script anyway, rovos-replay "
                           "--help tells more\n";
  const struct {
    const char* what;
    bool config;
    const char* script;
    int code;
    std::string err;  // stderr, exactly
  } cases[] = {
      {"the script ends first: 0", true, "wait 100\nexpect pixel 100 100 3\n", 0, ""},
      {"the script ends first though an exit was expected", true, "wait 100\nexpect exit 0\n", 120,
       "s.txt:2: the script ended with the shell still running, expected exit 0\n"},
      {"the shell's own exit code, and the hint", false, "wait 100\n", 2, hint},
      {"the exit code expected: no hint", false, "expect exit 2\n", 2, ""},
      {"another exit code than expected, and the hint", false, "# no config.cfg\nexpect exit 0\n",
       120, "s.txt:2: exit code 2, expected 0\n" + hint},
      {"a script's config and none here: the hint alone", false,
       "config \"3\\r\\n\"\nexpect exit 0\n", 120, "s.txt:2: exit code 2, expected 0\n" + hint},
      {"a script that asks for no config.cfg: no hint", false, "config none\nwait 100\n", 2, ""},
      {"a pixel of another colour", true,
       "expect pixel 100 100 3\nexpect pixel 100 100 4\nwait 10\nexpect pixel 640 0 0\n", 120,
       "s.txt:2: pixel (100, 100) is 3, expected 4\n"
       "s.txt:4: pixel (640, 0) lies off the 640x480 picture\n"},
  };
  for (const auto& c : cases) {
    // Removing a file that is not there is no error, so each case sets its own start whatever the
    // one before it left.
    fs::remove(folder / "config.cfg");
    if (c.config) std::ofstream(folder / "config.cfg", std::ios::binary) << "3\r\n";
    const Result r = Run(c.script);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. More
    // text may follow it, such as the runtime error of a run without config.cfg.
    EXPECT_EQ(r.out.rfind(kStart, 0), 0u) << c.what << ": stdout is " << r.out;
  }
}

TEST_F(Replay, AScratchRunLeavesTheFolderAsItWasAndAppliesTheScriptsConfig) {
  // A colour chosen with OK: the desktop turns blue and config.cfg is rewritten.
  const std::string choose_blue =
      "move 200 150\nwait 100\nclick 200 150 right\nwait 500\nclick 240 160\nwait 300\n"
      "click 230 175\nwait 100\nclick 275 330\nwait 300\nexpect pixel 100 100 1\n";
  // config and font serve twice: they say what is put into the folder before the run and what must
  // be found there after it. An empty err_begins means that stderr must be empty, not that
  // anything will do.
  const struct {
    const char* what;
    bool config, font;  // what the folder holds
    std::string script;
    const char* options;
    int code;
    const char* err_begins;
  } cases[] = {
      {"a colour chosen in the scratch copy", true, true, choose_blue + "shot blue.png\n",
       "--scratch", 0, ""},
      {"an empty folder: the installed font and a desktop of 3", false, false,
       "wait 100\nexpect pixel 100 100 3\nshot cyan.png\n", "--scratch", 0, ""},
      {"the script's config", true, true,
       "config \"14\\r\\n\"\nwait 100\nexpect pixel 100 100 14\n", "--scratch", 0, ""},
      {"the script's config none", true, true, "config none\nexpect exit 2\n", "--scratch", 2, ""},
      {"a differing config without --scratch is told and the folder's is used", true, true,
       "# a recording\nconfig \"14\"\nwait 100\nexpect pixel 100 100 3\n", "", 0,
       "s.txt:2: config.cfg here is not the one the script starts with; --scratch runs it with "
       "that one\n"},
      {"the same config without --scratch is not told", true, true,
       "config \"3\\r\\n\"\nwait 100\nexpect pixel 100 100 3\n", "", 0, ""},
  };
  // The tool makes its scratch folder where temporary files go.
  const fs::path temporary = folder / "tmp";
  // Lies inside the test's folder and starts empty, so whatever is found in it after a run was
  // left behind by the tool.
  fs::create_directory(temporary);
  const char* tmpdir = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer that getenv returned. The optional
  // keeps a variable that was not set apart from one set to an empty string.
  const std::optional<std::string> tmpdir_before =
      tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
  // The tool inherits the environment of the test process, so setting the variable here is enough
  // to reach it through std::system.
  setenv("TMPDIR", temporary.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder / "config.cfg");
    fs::remove(folder / "LITT.CHR");
    if (c.config) std::ofstream(folder / "config.cfg", std::ios::binary) << "3\r\n";
    if (c.font) fs::copy_file(ROVOS_LITT_CHR, folder / "LITT.CHR");
    const Result r = Run(c.script, c.options);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.err.rfind(c.err_begins, 0), 0u) << r.err;
    // Every string begins with an empty prefix, so the check above passes for any stderr in these
    // cases; emptiness needs a check of its own.
    if (c.err_begins[0] == '\0') {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(fs::exists(folder / "config.cfg"), c.config);
    // In the first case the shell rewrites its config.cfg with the new colour. Finding 3 here
    // shows that it wrote to the copy.
    if (c.config) {
      EXPECT_EQ(ReadFile(folder / "config.cfg"), "3\r\n") << "the user's config.cfg is untouched";
    }
    EXPECT_EQ(fs::exists(folder / "LITT.CHR"), c.font);
    EXPECT_TRUE(fs::is_empty(temporary)) << "the scratch folder is removed";
  }
  // The loop uses only EXPECT, which does not leave the test, so a failed check still gets here.
  // Were TMPDIR left as it is, it would name a folder that TearDown deletes, and the next SetUp
  // asks for the temporary folder again.
  if (tmpdir_before)
    setenv("TMPDIR", tmpdir_before->c_str(), 1);
  else
    unsetenv("TMPDIR");
  // The first two cases made these shots, and no later case removes them. They lie in the user's
  // folder although the shell ran in a scratch copy.
  EXPECT_EQ(PngSize("blue.png"), std::make_pair(640, 480));
  EXPECT_EQ(PngSize("cyan.png"), std::make_pair(640, 480));
}

TEST_F(Replay, PassesTheConsoleTextThroughUnchanged) {
  fs::remove(folder / "config.cfg");
  // The comparison is for the whole of stdout: the error follows the start text with no line break
  // between them, and the hint about the missing config.cfg must not be mixed in, as it belongs on
  // stderr.
  const Result r = Run("wait 10\n");
  EXPECT_EQ(r.out, std::string(kStart) + "Runtime error 002 at 0010:0002.\n");
}

TEST_F(Replay, RefusesABadScriptOrCommandLineBeforeTheShellStarts) {
  // A usage error ends with 64, as for rovos; a script that cannot be used
  // with 121.
  const struct {
    // In the first case the lines before the bad one are good, yet stdout must stay empty: the
    // script is checked to its end before the shell starts. Blank lines count, so the bad line is
    // 3. Where the script is empty, the options alone are to blame. The second script's name gives
    // 64, not 121, though no such file exists.
    const char* what;
    const char* script;
    const char* options;
    int code;
    const char* err_begins;
  } cases[] = {
      {"a bad line", "move 1 1\n\nmove 1\nexpect exit 0\n", "", 121,
       "s.txt:3: expected move X Y\n"},
      {"an unknown command", "hover 1 1\n", "", 121,
       "s.txt:1: expected a command: time, date, config, move, down, up, click, wait, shot, "
       "expect, "
       "mark or probe\n"},
      {"a probe", "probe state\n", "", 121, "s.txt:1: probe belongs to the test suite"},
      {"a GIF that cannot be made", "", "--gif no/such/folder.gif", 121,
       "rovos-replay: no/such/folder.gif: cannot create the file"},
      {"a GIF on a full disk", "", "--gif /dev/full", 121,
       "rovos-replay: /dev/full: cannot write the file: No space left on device\n"},
      {"two scripts", "", "--gif x.gif missing.txt", 64,
       "rovos-replay: one script only; see rovos-replay --help\n"},
      {"a scale of zero", "", "--scale 0", 64,
       "rovos-replay: --scale takes a whole number from 1 to 16, not '0'; see rovos-replay "
       "--help\n"},
      {"a scale too large", "", "--scale=17", 64,
       "rovos-replay: --scale takes a whole number from 1 to 16, not '17'"},
      {"a scale missing", "", "--scale", 64, "rovos-replay: --scale needs a number; see"},
      {"an unknown option", "", "--fast", 64, "rovos-replay: unknown option '--fast'; see"},
      {"a short option", "", "-x", 64, "rovos-replay: unknown option '-x'; see"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.script, c.options);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err.rfind(c.err_begins, 0), 0u) << c.what << ": stderr is " << r.err;
    EXPECT_EQ(r.out, "") << c.what << ": the shell must not start";
  }
  // Run writes s.txt and passes it as the script, so a script that does not exist needs a command
  // of its own.
  const std::string command =
      "cd '" + folder.string() + "' && '" ROVOS_REPLAY "' nothing-here.txt >out 2>err";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 121);
  EXPECT_EQ(ReadFile(folder / "err"),
            "rovos-replay: cannot read nothing-here.txt: No such file or directory\n");
}

TEST_F(Replay, RefusesAFolderAndAnEndlessDeviceAsTheScript) {
  fs::create_directory(folder / "scripts");
  // The device gives zero bytes without end and never a newline, so only the limit on the length
  // of a line brings the reading to a stop.
  fs::create_symlink("/dev/zero", folder / "zero.txt");
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"scripts", "scripts: is a directory\n"},
      {"zero.txt", "zero.txt:1: a line longer than 65536 bytes\n"},
  };
  for (const auto& c : cases) {
    const std::string command =
        "cd '" + folder.string() + "' && '" ROVOS_REPLAY "' " + c.script + " >out 2>err </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 121) << c.script;
    EXPECT_EQ(ReadFile(folder / "err"), c.err);
    EXPECT_EQ(ReadFile(folder / "out"), "") << c.script << ": the shell must not start";
  }
}

// Both buttons held on the clock: the shell redraws without end and never
// settles. With the start menu open, every pass draws the date tip anew.
TEST_F(Replay, AShellThatNeverSettlesStillEndsWithCode124) {
  const std::string open_menu = "move 20 470\nwait 100\nclick 20 470\nwait 500\n";
  const struct {
    const char* what;
    std::string script;
    int code;
    const char* err;
  } cases[] = {
      {"the script ends with both buttons held",
       "move 610 470\nwait 100\ndown left\ndown right\nwait 100\n", 124,
       "s.txt: the shell did not settle within 10 s of the script's end\n"},
      // The release, taken once both looks have waited their 10 s, settles
      // the shell at once: well within 10 s of the script's end.
      {"a shot and an expectation while the date tip is drawn without end",
       open_menu + "move 610 470\nwait 100\ndown right\nwait 100\nshot tip.png\n"
                   "expect pixel 100 100 3\nup right\nwait 100\n",
       124,
       "s.txt:9: the shell did not settle within 10 s; looked at the picture as it was\n"
       "s.txt:10: the shell did not settle within 10 s; looked at the picture as it was\n"},
      {"the same with the buttons held to the end",
       open_menu + "move 610 470\nwait 100\ndown right\nwait 100\nshot tip.png\n"
                   "expect pixel 100 100 3\nwait 100\n",
       124,
       "s.txt:9: the shell did not settle within 10 s; looked at the picture as it was\n"
       "s.txt:10: the shell did not settle within 10 s; looked at the picture as it was\n"
       "s.txt: the shell did not settle within 10 s of the script's end\n"},
      {"a failed expectation gives its own code",
       "move 610 470\nwait 100\ndown left\ndown right\nwait 100\nexpect pixel 100 100 4\n", 120,
       "s.txt:6: pixel (100, 100) is 3, expected 4\n"
       "s.txt: the shell did not settle within 10 s of the script's end\n"},
  };
  for (const auto& c : cases) {
    // A picture left by the case before would otherwise pass for one taken in this case.
    fs::remove(folder / "tip.png");
    const Result r = Run(c.script);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, kStart) << c.what;
    if (c.script.find("shot") != std::string::npos) {
      EXPECT_EQ(PngSize("tip.png"), (std::pair<int, int>{640, 480})) << "taken as it is";
    }
  }
}

// Several runs share the folder here and each builds on what the last one left, so their order
// matters.
TEST_F(Replay, WritesPicturesScaledAndTellsWhenOneCannotBeWritten) {
  Result r = Run("shot a.png\nwait 100\nshot b.png\n", "--scale 3 --gif movie.gif");
  EXPECT_EQ(r.code, 0) << r.err;
  // Three times 640 by 480.
  EXPECT_EQ(PngSize("a.png"), std::make_pair(1920, 1440));
  EXPECT_EQ(PngSize("b.png"), std::make_pair(1920, 1440));
  const std::string gif = ReadFile(folder / "movie.gif");
  // Bytes 6 and 7 are read below, so a shorter file has to end the test here.
  ASSERT_GE(gif.size(), 10u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  // GIF stores the width with the low byte first, unlike PNG: 80 07 is 0x0780 = 1920.
  EXPECT_EQ(static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8, 1920);

  // A shell that ends before it shows anything still leaves a movie.
  fs::remove(folder / "config.cfg");
  r = Run("wait 10\n", "--gif early.gif");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(ReadFile(folder / "early.gif").substr(0, 6), "GIF89a");
  // The runs below need a shell that starts and keeps running.
  std::ofstream(folder / "config.cfg", std::ios::binary) << "3\r\n";

  // A folder of the picture's name stays, and the run says why.
  fs::remove(folder / "b.png");
  fs::create_directory(folder / "b.png");
  // Two things go wrong in this run, the unwritable picture and the exit that never came; the
  // expectation's 120 wins over 122.
  r = Run("shot a.png\nshot b.png\nexpect exit 0\n");
  EXPECT_EQ(r.code, 120) << "the script still ended first";
  r = Run("wait 5\nshot a.png\n# a folder of that name\nshot b.png\n");
  EXPECT_EQ(r.code, 122);
  EXPECT_EQ(r.err, "s.txt:4: cannot write b.png: Is a directory\n");
  EXPECT_TRUE(fs::is_directory(folder / "b.png"));
  // The size was 1920 by 1440 after the first run, so this shows that a.png was written anew in a
  // run that failed on b.png.
  EXPECT_EQ(PngSize("a.png"), std::make_pair(640, 480));
}

// Files may grow to 30 KiB, as if the disk were full beyond: the first
// frames of a movie enlarged 8 times fit, the start menu's does not.
TEST_F(Replay, AMovieOnADiskThatFillsKeepsTheFramesThatFittedAndSaysSo) {
  std::ofstream(folder / "s.txt", std::ios::binary)
      << "wait 500\nmove 100 100\nwait 500\nmove 20 470\nwait 300\nclick 20 470\nwait 1000\n";
  const std::string command = "cd '" + folder.string() +
                              "' && '" ROVOS_REPLAY
                              "' s.txt --scale 8 --gif movie.gif >out 2>err </dev/null";
  // Has to be in force before the command starts. It is a named object so that it lasts beyond
  // std::system; an unnamed one would be gone at the end of its own statement.
  const FileSizeLimit limit(30 * 1024);
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 122);
  EXPECT_EQ(ReadFile(folder / "err"),
            "rovos-replay: movie.gif: cannot write the file: File too large\n");
  int error = 0;
  GifFileType* gif = DGifOpenFileName((folder / "movie.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  // DGifSlurp reads on until the end mark of the file, so a frame cut off in the middle or a movie
  // never finished would fail here.
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_GE(gif->ImageCount, 1);
  EXPECT_EQ(gif->SWidth, 640 * 8);
  DGifCloseFile(gif, &error);
}

TEST_F(Replay, AMovieFollowsVirtualTime) {
  // Start-up, a second of rest, the pointer elsewhere for a second and a
  // half, to the script's end.
  const Result r = Run("wait 1000\nmove 100 100\nwait 1500\n", "--gif movie.gif");
  ASSERT_EQ(r.code, 0) << r.err;
  int error = 0;
  GifFileType* gif = DGifOpenFileName((folder / "movie.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  std::vector<int> delays;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, i, &control);
    delays.push_back(control.DelayTime);
  }
  // GIF delays are in hundredths of a second: 1000 ms of waiting give 100 and 1500 ms give 150.
  // Exactly two frames are expected, so a frame added for a pass that changed nothing would fail
  // as well.
  EXPECT_EQ(delays, (std::vector<int>{100, 150}));
  // The check above does not end the test when it fails, and SavedImages[1] exists only if there
  // are two frames.
  if (gif->ImageCount == 2) {
    // Only the pointer's old and new places differ.
    const GifImageDesc& moved = gif->SavedImages[1].ImageDesc;
    EXPECT_LE(moved.Left, 99);
    EXPECT_LE(moved.Top, 98);
    // Left + Width is the first column past the frame, so the last changed column is 326. The area
    // allowed below is 38400 pixels, an eighth of the 307200 of the whole screen.
    EXPECT_EQ(moved.Left + moved.Width, 327) << "the right end of the arrow at the centre";
    EXPECT_LE(moved.Width * moved.Height, 240 * 160);
  }
  DGifCloseFile(gif, &error);
}

}  // namespace

// What rovos-replay makes of a script, its shots and its movie, stays the
// same to the byte however the services beneath the shell spend their time:
// the Programs hover delay left and come back to, and a shell that never
// settles. A file that differs is kept under tests/actual/tests/reference/.
TEST_F(Replay, MakesTheSamePicturesAndMoviesAsItAlwaysHas) {
  const std::string open_menu = "move 20 470\nwait 100\nclick 20 470\nwait 500\n";
  // name begins the name of each reference file: the shot left of replay-programs-left is kept as
  // replay-programs-left-left.png, while its movie is replay-programs-left.gif.
  const struct {
    const char* name;
    std::string script;
    int code;
    std::vector<std::string> shots;
  } cases[] = {
      {"replay-programs-left",
       open_menu + "move 50 385\nwait 300\nmove 300 200\nwait 10\nshot left.png\nwait 1500\n"
                   "shot after.png\n",
       0,
       {"left", "after"}},
      {"replay-programs-back",
       open_menu +
           "move 50 385\nwait 300\nmove 300 200\nwait 10\nmove 50 385\nwait 600\nshot back.png\n"
           "wait 1200\nshot open.png\nmove 50 405\nwait 100\nshot onto.png\n",
       0,
       {"back", "open", "onto"}},
      {"replay-never-settles",
       open_menu + "move 610 470\nwait 100\ndown right\nwait 100\nshot tip.png\nup right\n"
                   "wait 100\n",
       124,
       {"tip"}},
  };
  const fs::path references = fs::path(ROVOS_SOURCE_DIR) / "tests/reference";
  const fs::path actual = fs::path(ROVOS_ACTUAL_DIR) / "tests/reference";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string movie = std::string(c.name) + ".gif";
    const Result r = Run(c.script, "--gif " + movie);
    EXPECT_EQ(r.code, c.code) << r.err;
    std::vector<std::pair<std::string, std::string>> files = {{movie, movie}};
    for (const std::string& shot : c.shots)
      files.emplace_back(shot + ".png", std::string(c.name) + "-" + shot + ".png");
    for (const auto& [made, kept] : files) {
      const std::string bytes = ReadFile(folder / made);
      // An empty picture must not count as equal to an empty reference.
      ASSERT_FALSE(bytes.empty()) << made;
      if (bytes == ReadFile(references / kept)) continue;
      fs::create_directories(actual);
      // The mark goes before the extension, so replay-programs-left.gif is kept as
      // replay-programs-left-actual.gif and still opens as a picture.
      const std::string dot = kept.substr(kept.rfind('.'));
      const fs::path keep = actual / (kept.substr(0, kept.size() - dot.size()) + "-actual" + dot);
      // An earlier failing run may have left a file of this name, and without the option copy_file
      // would throw. The copy is needed because TearDown deletes the folder.
      fs::copy_file(folder / made, keep, fs::copy_options::overwrite_existing);
      ADD_FAILURE() << kept << " differs from its reference; made: " << keep;
    }
  }
}
