// An hour of a hand's circles recorded as the page records: the recorder's
// script and the page's GIF encoder fed the pictures as shown, on the
// scripted host's virtual clock, so the hour takes seconds. The movie stays
// within the page's longest, so the page records the hour whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/page/movie_limit.h"
#include "hosts/scripted/scripted_host.h"
#include "picture_files/byte_sink.h"
#include "picture_files/picture_movie.h"
#include "platform/seam/host.h"
#include "script/recorder.h"
#include "script/script.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMovesPerSecond = 100;

// A hand's circles: a turn a second, the radius drifting slowly.
std::string Circles(int minutes) {
  std::ostringstream script;
  script << "time 10:00:00\ndate 2026-12-26\n";
  const int moves = minutes * 60 * kMovesPerSecond;
  for (int i = 0; i < moves; ++i) {
    const double angle = 2 * M_PI * i / kMovesPerSecond;
    const double radius = 1 + 0.3 * std::sin(i / 997.0);
    script << "move " << int(320 + 160 * radius * std::cos(angle)) << ' '
           << int(240 + 120 * radius * std::sin(angle)) << "\nwait " << 1000 / kMovesPerSecond
           << '\n';
  }
  return script.str();
}

// The shell in a child of its own (every global fresh) in folder: the
// session recorded into rovos-0001.txt, the movie into movie.gif.
[[noreturn]] void RecordInChild(const std::string& text, const fs::path& folder) {
  std::vector<ScriptEvent> events;
  std::string error;
  if (!ParseScript(text, events, error) || chdir(folder.c_str()) != 0) _exit(2);
  MemorySink gif;
  PictureMovie movie;
  if (!movie.Begin(gif)) _exit(5);
  uint64_t last_micros = 0;
  ScriptedHostHooks hooks;
  hooks.present = [&](const uint8_t* picture, uint64_t micros) {
    movie.Show(picture, micros);
    last_micros = micros;
  };
  hooks.script_ended = [&] {
    FinishRecording(std::nullopt);
    if (!movie.End(last_micros + 1'000'000)) _exit(6);
    std::ofstream(folder / "movie.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.bytes().data()),
               std::streamsize(gif.bytes().size()));
    _exit(0);
  };
  hooks.exit = [](int) { _exit(3); };
  ScriptedHost host(std::move(events), hooks);
  UseHost(host);
  if (!StartRecording("rovos-0001.txt")) _exit(4);
  ShellMain();
}

TEST(PageMovie, AnHourOfAHandsCirclesRecordsWithinThePagesLongestMovie) {
  // Under the sanitizers a tenth of it, which still shows the rate.
  const int minutes = ROVOS_PAGE_MOVIE_MINUTES;
  const std::string script = Circles(minutes);
  const fs::path folder =
      fs::temp_directory_path() / ("rovos-page-movie-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(ROVOS_LITT_CHR, folder / "LITT.CHR", fs::copy_options::overwrite_existing);
  std::ofstream(folder / "config.cfg") << "3\r\n";

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RecordInChild(script, folder);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  const auto movie = fs::file_size(folder / "movie.gif");
  std::ifstream recorded(folder / "rovos-0001.txt");
  int moves = 0;
  for (std::string line; std::getline(recorded, line);) moves += line.rfind("move ", 0) == 0;
  fs::remove_all(folder);

  // Every move recorded; the movie, scaled to an hour, within the longest.
  EXPECT_EQ(moves, minutes * 60 * kMovesPerSecond);
  const double hour_bytes = double(movie) * 60 / minutes;
  EXPECT_LT(hour_bytes, double(kLongestPageMovieBytes));
  std::printf("%d minutes of circles: a movie of %.1f MiB (the longest %zu MiB)\n", minutes,
              double(movie) / (1 << 20), kLongestPageMovieBytes >> 20);
}

}  // namespace
