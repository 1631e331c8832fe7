// The performance benchmark: every figure of the performance goals in one
// run, as medians over several repetitions, each beside its goal.
//
//   rovos_bench [--reps N] [--idle SECONDS] [--program ROVOS] [--verbose]
//               [Google Benchmark options]
//
// Needs Xvfb for the real window; without it those rows say so.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "drawing.h"
#include "played_window.h"
#include "real_window.h"
#include "replay_memory.h"
#include "replay_speed.h"

namespace fs = std::filesystem;

namespace {

// One refresh of a 60 Hz display, about 16.67 ms. The latency goals are stated as one or two of
// these, 16.7 and 33.3 ms when printed.
constexpr double kRefreshMs = 1000.0 / 60;
// A DOS emulator polling the mouse, with its own X server, under the same
// motion on this machine: the most the window and its X server may cost.
constexpr double kEmulatorWithXPercent = 10.7;

// Takes its samples by value because it sorts them. An even count averages the middle two, so 1,
// 2, 3 and 10 give 2.5. No samples give NaN, which carries through to the table: Figure prints it
// as "n/a", and a limit compared with it is never met.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Used for the goals that a single bad sample must fail. The empty case is tested first because
// max_element would return the end iterator, which must not be dereferenced.
double Max(const std::vector<double>& v) {
  return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

// The value that share of the samples do not exceed.
double Percentile(std::vector<double> v, double share) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  // The index is cut to a whole number: 250 samples at 0.99 give 247.5, so element 247, the 248th
  // smallest. With 50 samples it is element 49, the last, so below 100 samples the 99th percentile
  // equals the worst. The cap keeps a share of 1 inside the vector.
  return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

// How many heap allocations the allocation test counted; -1 when it did not run.
long CountedAllocations(const std::string& test) {
  // Standard error joins standard output in the pipe, so the count is found on whichever stream
  // the test prints it.
  const std::string command = test + " 2>&1";
  std::FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  long count = -1;
  char line[512];
  // Reads to the end even after a match, so the test can finish writing, and the last matching
  // line wins.
  while (std::fgets(line, sizeof line, out))
    if (const char* at = std::strstr(line, "allocations after start-up: "))
      count = std::atol(at + std::strlen("allocations after start-up: "));
  // pclose waits for the test and gives its exit status. A test that fails yields -1 even if it
  // printed a count, and so does one that succeeds without printing the line, since count starts
  // at -1.
  return pclose(out) == 0 ? count : -1;
}

// The rows that time a frame of bare moves over the desktop.
const std::set<std::string> kNoFrameOnX11 = {
    "pointer move to frame, median",
    "pointer move to frame, worst",
    "steady drag, a move every 2 ms, to frame, median",
    "steady drag, to frame, 99th percentile",
    "steady drag, to frame, worst",
    "100 moves/s across the desktop, to frame, 99th percentile",
    "100 moves/s across the desktop, to frame, worst",
    "frames a second during 100 moves/s",
    "closest two frames during 100 moves/s",
};

// One line of the printed table. The measure is also the key into kBefore and kNoFrameOnX11,
// matched character for character: rewording it in one place silently loses the earlier figure or
// turns a reported row back into a judged one.
struct Row {
  const char* goal;
  std::string measure;
  double value;  // NaN: not measured
  // An empty string stands for a plain count; Figure then leaves out the space as well.
  const char* unit;
  // A string of its own rather than a pointer, since several targets are composed in local
  // buffers, some of which are gone once the row has been returned.
  std::string target;
  // Worked out by whoever builds the row, apart from the target's text, so a changed limit has to
  // be changed in both. A NaN value makes the comparison false.
  bool met;
  bool judged = true;  // false: only reported
};

// The figures of the window as it was before its present path was rewritten
// (an OpenGL texture of the whole picture, frames half a refresh apart), from
// this benchmark on the same machine under the other builds' load, median of
// 3 runs, by measure.
const std::map<std::string, const char*> kBefore = {
    {"CPU, 100 moves/s across the desktop", "69.1 %"},
    {"CPU with the X server's, across the desktop", "73.9 %"},
    {"CPU, 100 moves/s up and down the open start menu", "70.1 %"},
    {"CPU with the X server's, up and down the menu", "75.5 %"},
    {"CPU, right button held on the clock under the open start menu", "85.0 %"},
    {"frames a second while it is held", "31.0"},
    {"heap calls a move, all from the libraries beneath", "19.4"},
    {"CPU, desktop open, no input", "0.300 %"},
    {"CPU, start menu open, pointer on \"Programy\"", "0.200 %"},
    {"leaving \"Programy\" in its hover delay: submenu shown after", "8.2 ms"},
    {"leaving \"Programy\": Delays run after the pointer left", "1"},
    {"pointer move to frame, median", "4.6 ms"},
    {"pointer move to frame, worst", "11.0 ms"},
    {"steady drag, a move every 2 ms, to frame, median", "8.1 ms"},
    {"steady drag, to frame, 99th percentile", "15.2 ms"},
    {"steady drag, to frame, worst", "17.4 ms"},
    {"button press to frame, worst", "13.1 ms"},
    {"100 moves/s across the desktop, to frame, 99th percentile", "15.3 ms"},
    {"100 moves/s across the desktop, to frame, worst", "21.5 ms"},
    {"frames a second during 100 moves/s", "99.8"},
    {"closest two frames during 100 moves/s", "3.4 ms"},
    {"frames while idle, beyond clock minutes", "0"},
    {"frames after a click that changes nothing", "0"},
    {"start menu wipe, 119 x Delay(1)", "123 ms"},
    {"Programs hover delay, 1000 x Delay(1)", "1065 ms"},
    {"Programs wipe, 51 x Delay(1)", "54.5 ms"},
    {"desktop menu slide, 51 x Delay(3)", "156 ms"},
    {"clock menu slide, 41 x Delay(4)", "167 ms"},
    {"heap allocations after start-up (allocation test)", "0"},
    {"peak resident memory of the program", "101 MiB"},
    {"threads of the program", "32"},
    {"ComposePicture, full frame with pointer", "8.6 us"},
    {"ComposePicture and the whole picture in 32-bit pixels", "213 us"},
    {"a whole present in the real window (compose, compare, upload, show)", "3919 us"},
    {"full-screen Bar", "16.1 us"},
    {"OutTextXY of a menu label, SmallFont size 4", "0.745 us"},
    {"GetImage and PutImage of the 81x15 tip", "1.7 us"},
    {"exec to first presented frame", "181 ms"},
};

// Chooses the decimals by size: from 100 up, and for whole numbers, none; below 1, three;
// otherwise one. So 213.4 us becomes "213 us", 8.63 becomes "8.6 us" and 0.745 stays "0.745 us".
std::string Figure(double value, const char* unit) {
  char figure[64];
  const char* space = *unit ? " " : "";
  // NaN has to be caught first: the comparisons below are false for it, and it would reach the
  // last branch and print as a number.
  if (std::isnan(value))
    std::snprintf(figure, sizeof figure, "n/a");
  else if (std::fabs(value) >= 100 || value == std::floor(value))
    std::snprintf(figure, sizeof figure, "%.0f%s%s", value, space, unit);
  else
    std::snprintf(figure, sizeof figure, "%.*f%s%s", std::fabs(value) < 1 ? 3 : 1, value, space,
                  unit);
  return figure;
}

// Writes a Markdown table to standard output, one line for each row in the order given. The number
// of runs serves the heading alone.
void Print(const std::vector<Row>& rows, int reps) {
  std::printf(
      "\n| Goal | Measure (median of %d runs; worst and percentiles of all) | Before | Figure | "
      "Target | |\n",
      reps);
  std::printf("|---|---|---:|---:|---|---|\n");
  for (const Row& r : rows) {
    // A measure without an earlier figure is no error; its cell stays empty.
    const auto before = kBefore.find(r.measure);
    // The order of the tests matters. A row without a value says "not measured" even if it is
    // merely reported, and met is looked at last, so its value is ignored in a row that is not
    // judged.
    const char* verdict = std::isnan(r.value) ? "not measured"
                          : !r.judged         ? "reported"
                          : r.met             ? "met"
                                              : "MISSED";
    std::printf("| %s | %s | %s | %s | %s | %s |\n", r.goal, r.measure.c_str(),
                before == kBefore.end() ? "" : before->second, Figure(r.value, r.unit).c_str(),
                r.target.c_str(), verdict);
  }
}

// The target of a timed animation: no shorter than the sum of its delays and at most a fifth
// longer. 119 gives "119 to 143 ms". The text is rounded but the rows compare with the exact
// limit, here 142.8, which they write out themselves.
std::string Range(double stated_ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f to %.0f ms", stated_ms, stated_ms * 1.2);
  return text;
}

}  // namespace

// Runs the stages one after another, gathers their figures by name in samples, and turns them into
// judged rows at the end. A window or replay stage that reports failure prints its error and the
// run goes on, so the remaining goals still get their figures.
int main(int argc, char** argv) {
  WindowBenchSetup setup;
  setup.rovos = ROVOS_PROGRAM;
  setup.font = ROVOS_LITT_CHR;
  // Arguments not taken here are moved down in place for Google Benchmark, starting after the
  // program's name. With "--reps 3 --benchmark_filter=bar", the filter ends up in argv[1] and argc
  // becomes 2. kept never passes i, so no unread argument is overwritten.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    // An option that comes last without its value fails this test and is passed on with the rest.
    // A value that is not a number reads as 0 and is raised to 1.
    if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
      setup.repetitions = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--idle") && i + 1 < argc)
      setup.idle_seconds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--program") && i + 1 < argc)
      setup.rovos = argv[++i];
    else if (!std::strcmp(argv[i], "--verbose"))
      setup.verbose = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;

  Samples samples;
  // The drawing benchmarks read the small font from the current directory.
  const fs::path here = fs::current_path();
  // The process id in the name keeps benchmarks running side by side out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("rovos-bench-draw-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // Overwriting lets a folder left behind under the same process id be used again; without it
  // copy_file would throw on the existing font.
  fs::copy_file(setup.font, folder / "LITT.CHR", fs::copy_options::overwrite_existing);
  fs::current_path(folder);
  // At least 5 repetitions even with "--reps 1": Google Benchmark computes aggregates from two
  // repetitions up, and the collector keeps nothing but the median aggregate. Each drawing
  // benchmark thus adds one value, already a median.
  RunDrawingBench(argc, argv, std::max(setup.repetitions, 5), samples);
  // Leaves the folder before it is removed, so the later stages and the programs they start do not
  // inherit a deleted current directory.
  fs::current_path(here);
  fs::remove_all(folder);

  std::string error;
  // Progress and errors go to standard error, so the table can be redirected without them. The
  // time is an estimate: 30 idle seconds announce 75 s a run.
  std::fprintf(stderr, "The real window under Xvfb: %d runs, each about %d s...\n",
               setup.repetitions, 2 * setup.idle_seconds + 15);
  if (!RunWindowBench(setup, samples, error))
    std::fprintf(stderr, "real window: %s\n", error.c_str());
  std::fprintf(stderr, "The real window on Wayland, under weston in Xvfb: %d runs...\n",
               setup.repetitions);
  if (!RunWaylandBench(setup, samples, error))
    std::fprintf(stderr, "Wayland window: %s\n", error.c_str());
  std::fprintf(stderr, "rovos --play under Xvfb: seeks and playing, %d runs...\n",
               setup.repetitions);
  if (!RunPlayedWindowBench(setup, samples, error))
    std::fprintf(stderr, "played window: %s\n", error.c_str());
  const long allocations = CountedAllocations(ROVOS_ALLOCATION_TEST);
  std::fprintf(stderr, "rovos-replay over a script of 1 GiB...\n");
  const long replay_kib = ReplayPeakKiB(ROVOS_REPLAY, setup.font, error);
  if (replay_kib < 0) std::fprintf(stderr, "replay memory: %s\n", error.c_str());
  // A failure must become NaN here: left at -1 it would count as a tiny figure and pass "at most
  // 300 MiB". 262,144 KiB give 256 MiB.
  const double replay_mib = replay_kib < 0 ? NAN : double(replay_kib) / 1024;
  std::fprintf(stderr, "rovos-replay through an hour of steady motion: %d runs...\n",
               setup.repetitions);
  const std::vector<double> hour_ms =
      ReplayHourMs(ROVOS_REPLAY, setup.font, setup.repetitions, error);
  if (hour_ms.empty()) std::fprintf(stderr, "replay speed: %s\n", error.c_str());
  // The slowest run is judged. With no runs Max gives NaN, which the division keeps.
  const double hour_s = Max(hour_ms) / 1000;

  // The median of a named figure over the runs. A name that gathered no samples gives NaN, so a
  // misspelt name shows up as "not measured" instead of failing to build.
  auto m = [&](const char* name) { return Median(samples[name]); };
  const double startup = m("startup"), idle_desktop = m("idle_desktop"), idle_menu = m("idle_menu");
  const double leave = m("leave_programs"), move_median = m("move_latency"),
               move_max = Max(samples["move_latency"]), press = Max(samples["press_latency"]);
  const double drag_p99 = Percentile(samples["drag_latency"], 0.99);
  // Counts that should be 0 are judged by their largest sample; a median would hide a single run
  // with a stray frame.
  const double idle_frames = Max(samples["idle_frames"]),
               unchanged = Max(samples["unchanged_frames"]);
  char refresh[32];
  // Rounded for display, while the rows compare with the exact value: 16.69 ms prints as 16.7 ms
  // beside "at most 16.7 ms" and is still missed.
  std::snprintf(refresh, sizeof refresh, "at most %.1f ms", kRefreshMs);
  const double motion_p99 = Percentile(samples["motion_latency"], 0.99),
               motion_max = Max(samples["motion_latency"]);
  // The smallest gap of all the samples, since one pair of frames too close together is enough to
  // miss the goal. The empty test keeps end() from being dereferenced.
  const double closest =
      samples["frame_spacing"].empty()
          ? NAN
          : *std::min_element(samples["frame_spacing"].begin(), samples["frame_spacing"].end());
  char two_refreshes[32], with_x[64];
  std::snprintf(two_refreshes, sizeof two_refreshes, "at most %.1f ms", 2 * kRefreshMs);
  std::snprintf(with_x, sizeof with_x, "at most %.1f %% (an emulator and its X)",
                kEmulatorWithXPercent);
  // The program's own CPU is held to 5 %, its CPU together with the X server's to the emulator's
  // figure. with_x is captured by reference and must be filled in before the first call.
  auto cpu_row = [&](const char* measure, const char* name, bool with_server) {
    const double v = m(name);
    return with_server ? Row{"0 motion", measure, v, "%", with_x, v <= kEmulatorWithXPercent}
                       : Row{"0 motion", measure, v, "%", "at most 5 %", v <= 5};
  };
  // Judges the slowest seek, in seconds. %g prints a limit of 1 as "1 s" without decimals, and the
  // row copies the text out of the local buffer.
  auto worst_seek = [&](const char* measure, const char* name, double most_s) {
    const double v = Max(samples[name]);
    char target[32];
    std::snprintf(target, sizeof target, "at most %g s", most_s);
    return Row{"9 played", measure, v, "s", target, v <= most_s};
  };
  const double live_motion = m("motion_cpu"), played_motion = m("play_motion_cpu"),
               played_idle = m("play_idle_cpu");
  char as_live[64];
  // This limit is measured rather than fixed: if live motion took 3.20 %, played motion may take
  // 3.20 %.
  std::snprintf(as_live, sizeof as_live, "at most live motion's, %.2f %%", live_motion);
  // Each judged row repeats its limit as text and as a comparison. Rates may reach 60.05 and the
  // closest frames may fall 0.05 ms short of a refresh, so that timing noise around exactly 60 Hz
  // is no miss. A present is sampled in milliseconds, hence the factor of 1000 to microseconds.
  std::vector<Row> rows = {
      cpu_row("CPU, 100 moves/s across the desktop", "motion_cpu", false),
      cpu_row("CPU with the X server's, across the desktop", "motion_cpu_x", true),
      cpu_row("CPU, 100 moves/s up and down the open start menu", "menu_drag_cpu", false),
      cpu_row("CPU with the X server's, up and down the menu", "menu_drag_cpu_x", true),
      cpu_row("CPU, right button held on the clock under the open start menu", "held_cpu", false),
      {"0 motion", "frames a second while it is held", m("held_fps"), "", "at most 60",
       m("held_fps") <= 60.05},
      {"0 motion", "heap calls a move, all from the libraries beneath", m("heap_per_move"), "",
       "reported", true, false},
      {"1 idle", "CPU, desktop open, no input", idle_desktop, "%", "at most 0.2 %",
       idle_desktop <= 0.2},
      {"1 idle", "CPU, start menu open, pointer on \"Programy\"", idle_menu, "%", "at most 0.2 %",
       idle_menu <= 0.2},
      {"1 idle", "leaving \"Programy\" in its hover delay: submenu shown after", leave, "ms",
       two_refreshes, leave <= 2 * kRefreshMs},
      {"1 idle", "leaving \"Programy\": Delays run after the pointer left",
       Max(samples["leave_delays"]), "", "0", Max(samples["leave_delays"]) == 0},
      {"2 latency", "pointer move to frame, median", move_median, "ms", refresh,
       move_median <= kRefreshMs},
      {"2 latency", "pointer move to frame, worst", move_max, "ms", two_refreshes,
       move_max <= 2 * kRefreshMs},
      {"2 latency", "steady drag, a move every 2 ms, to frame, median", m("drag_latency"), "ms",
       refresh, m("drag_latency") <= kRefreshMs},
      {"2 latency", "steady drag, to frame, 99th percentile", drag_p99, "ms", refresh,
       drag_p99 <= kRefreshMs},
      {"2 latency", "steady drag, to frame, worst", Max(samples["drag_latency"]), "ms",
       two_refreshes, Max(samples["drag_latency"]) <= 2 * kRefreshMs},
      {"2 latency", "button press to frame, worst", press, "ms", refresh, press <= kRefreshMs},
      {"2 latency", "100 moves/s across the desktop, to frame, 99th percentile", motion_p99, "ms",
       refresh, motion_p99 <= kRefreshMs},
      {"2 latency", "100 moves/s across the desktop, to frame, worst", motion_max, "ms",
       two_refreshes, motion_max <= 2 * kRefreshMs},
      {"2 latency", "frames a second during 100 moves/s", m("motion_fps"), "",
       "at most 60 (the refresh)", m("motion_fps") <= 60.05},
      {"2 latency", "closest two frames during 100 moves/s", closest, "ms",
       "at least 16.7 ms (a refresh)", closest >= kRefreshMs - 0.05},
      {"2 latency", "frames while idle, beyond clock minutes", idle_frames, "", "0",
       idle_frames == 0},
      {"2 latency", "frames after a click that changes nothing", unchanged, "", "0",
       unchanged == 0},
      {"3 speed", "start menu wipe, 119 x Delay(1)", m("start_wipe"), "ms", Range(119),
       m("start_wipe") >= 119 && m("start_wipe") <= 119 * 1.2},
      {"3 speed", "Programs hover delay, 1000 x Delay(1)", m("hover_delay"), "ms", Range(1000),
       m("hover_delay") >= 1000 && m("hover_delay") <= 1200},
      {"3 speed", "Programs wipe, 51 x Delay(1)", m("programs_wipe"), "ms", Range(51),
       m("programs_wipe") >= 51 && m("programs_wipe") <= 51 * 1.2},
      {"3 speed", "desktop menu slide, 51 x Delay(3)", m("desktop_slide"), "ms", Range(153),
       m("desktop_slide") >= 153 && m("desktop_slide") <= 153 * 1.2},
      {"3 speed", "clock menu slide, 41 x Delay(4)", m("clock_slide"), "ms", Range(164),
       m("clock_slide") >= 164 && m("clock_slide") <= 164 * 1.2},
      {"4 memory", "heap allocations after start-up (allocation test)",
       allocations < 0 ? NAN : double(allocations), "", "0", allocations == 0},
      {"4 memory", "peak resident memory of the program", m("peak_rss"), "MiB", "at most 25 MiB",
       m("peak_rss") <= 25},
      {"4 memory", "threads of the program", m("threads"), "", "reported", true, false},
      {"4 memory", "peak resident memory of rovos-replay, a script of 1 GiB of moves and clicks",
       replay_mib, "MiB", "at most 300 MiB", replay_mib <= 300},
      {"5 drawing", "ComposePicture, full frame with pointer", m("compose"), "us",
       "at most 1000 us", m("compose") <= 1000},
      {"5 drawing", "ComposePicture and the whole picture in 32-bit pixels", m("compose_pixels"),
       "us", "at most 1000 us", m("compose_pixels") <= 1000},
      {"5 drawing", "a pointer move: compose, compare, changed rows scaled at 2x",
       m("pointer_move"), "us", "reported", true, false},
      {"5 drawing", "a whole present in the real window (compose, compare, upload, show)",
       m("present") * 1000, "us", "at most 1000 us", m("present") * 1000 <= 1000},
      {"5 drawing", "full-screen Bar", m("bar"), "us", "reported", true, false},
      {"5 drawing", "OutTextXY of a menu label, SmallFont size 4", m("label"), "us", "reported",
       true, false},
      {"5 drawing", "GetImage and PutImage of the 81x15 tip", m("tip"), "us", "reported", true,
       false},
      {"6 start-up", "exec to first presented frame", startup, "ms", "at most 80 ms",
       startup <= 80},
      // On Wayland, beside: SDL's renderer under a compositor, reported.
      {"7 Wayland", "Wayland: CPU, 100 moves/s across the desktop, full screen",
       m("wayland_motion_cpu"), "%", "reported", true, false},
      {"7 Wayland", "Wayland: CPU with the compositor's, across the desktop",
       m("wayland_motion_cpu_x"), "%", "reported", true, false},
      {"7 Wayland", "Wayland: 100 moves/s across the desktop, to frame, worst",
       Max(samples["wayland_motion_latency"]), "ms", "reported", true, false},
      {"7 Wayland", "Wayland: peak resident memory of the program", m("wayland_peak_rss"), "MiB",
       "reported", true, false},
      {"7 Wayland", "Wayland: exec to first presented frame", m("wayland_startup"), "ms",
       "reported", true, false},
      // Without a window: the scripted host's virtual clock, as fast as it goes.
      {"8 headless",
       "rovos-replay: an hour of steady motion (360,000 moves) to its last picture, "
       "worst run",
       hour_s, "s", "at most 3 s", hour_s <= 3},
      // rovos --play: steady motion as above, seeks by --start and the keys.
      worst_seek("rovos --play, 10 minutes (60,000 moves): exec to the picture of --start 9:59, "
                 "worst",
                 "play_ten_open", 1),
      worst_seek("rovos --play, 10 minutes: Left from there, a fresh shell to 9:54, worst",
                 "play_ten_back", 1),
      worst_seek("rovos --play, the hour: exec to the picture of --start 59:59, worst",
                 "play_hour_open", 3),
      worst_seek("rovos --play, the hour: Left from there, a fresh shell to 59:54, worst",
                 "play_hour_back", 3),
      worst_seek("rovos --play, the hour: exec to the picture of --start 30:00, worst",
                 "play_hour_middle", 3),
      {"9 played", "rovos --play: CPU of the window and its children, a played idle stretch",
       played_idle, "%", "at most 0.2 %", played_idle <= 0.2},
      {"9 played", "rovos --play: CPU of the window and its children, 100 played moves/s",
       played_motion, "%", as_live, played_motion <= live_motion},
      {"9 played", "rovos --play: of that, the window's own", m("play_motion_window_cpu"), "%",
       "reported", true, false},
  };
  // Over the desktop the arrow is the X server's cursor: a bare move is
  // still presented and traced, but sends no pixels, so these time nothing
  // the user sees. They are kept, reported, for where the arrow is drawn
  // (the picture's edges, Wayland, a replay's pictures).
  for (Row& r : rows)
    if (kNoFrameOnX11.count(r.measure) > 0) {
      r.target = "none: the arrow is the system's cursor, a bare move sends no pixels";
      // Has to happen before the table is printed and the verdicts are summed up, as both read
      // judged; met keeps its value but no longer counts.
      r.judged = false;
    }
  Print(rows, setup.repetitions);
  bool all = true;
  // A judged row counts against the whole if it is missed or has no figure, so a run without the
  // real window cannot claim that the goals are met. Reported rows have no say, even without a
  // value.
  for (const Row& r : rows) all = all && (!r.judged || (!std::isnan(r.value) && r.met));
  std::printf("\n%s\n", all ? "Every goal is met." : "Some goals are missed or not measured.");
  // The exit status is 0 whether or not the goals are met; a script has to read the last line of
  // the output.
  return 0;
}
