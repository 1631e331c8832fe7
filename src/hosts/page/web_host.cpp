// The browser page, through the page's script (web/page/main.js, which
// creates the module with its functions as Module.page); the only file that
// knows the browser. Every wait hands the
// page back to the browser until its time or the next input, so the polling
// shell never blocks the page and an idle one costs it nothing.
#include "hosts/page/web_host.h"

#include <emscripten.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "hosts/page/movie_limit.h"
#include "picture_files/byte_sink.h"
#include "picture_files/picture_movie.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"

// clang-format off
// The page tells of input by setting *waiting to 1, and of the "Nahrat"
// control pressed by setting *record_asked too.
EM_JS(void, PageAttach, (int* waiting, int* record_asked), {
  Module.page.attach(() => { HEAP32[waiting >> 2] = 1; }, () => { HEAP32[record_asked >> 2] = 1; });
});
EM_JS(void, PageOpenDisplay, (), { Module.page.openDisplay(); });
EM_JS(void, PageCloseDisplay, (), { Module.page.closeDisplay(); });
// The whole picture as RGBA, and the rectangles of it that changed.
EM_JS(void, PageShow, (const uint32_t* rgba, int width, int height, const ChangedRect* rects, int count), {
  const picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
  const changed = [];
  for (let i = 0; i < count; ++i) {
    const at = (rects >> 2) + 4 * i;
    changed.push([HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]]);
  }
  Module.page.show(picture, changed);
});
// The oldest input event not yet taken, as x, y and the buttons held; 0 when none.
EM_JS(int, PageNextInput, (int* event), {
  const e = Module.page.nextInput();
  if (!e) return 0;
  HEAP32[event >> 2] = e[0];
  HEAP32[(event >> 2) + 1] = e[1];
  HEAP32[(event >> 2) + 2] = e[2];
  return 1;
});
// Resolves at performance.now() >= until, or earlier when input comes and for_input is set.
EM_ASYNC_JS(void, PageWait, (double until, int for_input), {
  await Module.page.wait(until, for_input !== 0);
});
EM_JS(void, PageConsole, (const char* text, int length), {
  Module.page.console(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
});
// The number of the next recording, counted on from the page's last visit.
EM_JS(int, PageRecordingNumber, (), { return Module.page.recordingNumber(); });
// The script being written, by its name in the working directory.
EM_JS(void, PageRecordingStarted, (const char* script, int length), {
  Module.page.recordingStarted(String.fromCharCode.apply(null, HEAPU8.subarray(script, script + length)));
});
// The script is complete, and the GIF's bytes are copied; no script: the
// recording could not start.
EM_JS(void, PageRecordingDone, (const uint8_t* gif, int size), {
  Module.page.recordingDone(size ? HEAPU8.slice(gif, gif + size) : null);
});
// A longest movie the page sets, in bytes, or 0; asked as a recording starts.
EM_JS(double, PageLongestMovie, (), { return Module.page.longestMovieBytes || 0; });
// The recording was stopped at its longest.
EM_JS(void, PageRecordingFull, (), { Module.page.recordingFull(); });
// The page shows the end and a way to start again; the program never resumes.
EM_ASYNC_JS(void, PageExit, (int code), {
  Module.page.exit(code);
  await new Promise(() => {});
});
// clang-format on

namespace {

// The page draws and takes input only while the program waits: a shell busy
// for longer than this without waiting gives it a turn. The clock is looked
// at every so many looks at the input, as reading it costs a call out.
constexpr uint64_t kLongestBusyMicros = 16'000;
constexpr int kPumpsPerClockCheck = 64;
// The shell asks the time on every poll while a picture waits for its frame,
// some two thousand times after each pointer move, and each reading is a
// call out of the module. The page's clock moves in steps of 100 us (the
// browser coarsens it); this many asks take a few microseconds, so the
// shell is answered from the reading before and sees the time it would
// have seen. Every wait and every picture shown reads it afresh.
constexpr int kAsksPerClockReading = 16;
constexpr std::size_t kPictureSize = std::size_t(kScreenWidth) * kScreenHeight;

uint64_t PageMicros() {
  return uint64_t(emscripten_get_now() * 1000.0);
}

class PageHost final : public Host {
 public:
  PageHost() { PageAttach(&input_waiting_, &record_asked_); }

  bool OpenDisplay() override {
    PageOpenDisplay();
    return true;
  }

  void CloseDisplay() override { PageCloseDisplay(); }

  void PumpInput() override {
    if (++pumps_ == kPumpsPerClockCheck) {
      pumps_ = 0;
      if (ReadClock() - last_yield_ > kLongestBusyMicros) Wait(now_, false);
    }
    if (record_asked_ != 0) {
      record_asked_ = 0;
      if (movie_) {
        StopRecordingSession(std::nullopt);
      } else {
        StartRecordingSession();
      }
    }
    if (input_waiting_ == 0) return;
    input_waiting_ = 0;
    // All of it: the driver spaces the button changes for the shell's polls.
    int event[3];
    while (PageNextInput(event) != 0) {
      MouseDeviceMoved(event[0], event[1]);
      MouseDeviceButtons(uint8_t(event[2]));
    }
  }

  // A page cannot move the user's cursor; ours is drawn in the picture and
  // follows the next move from where the driver put it.
  void WarpPointer(int, int) override {}

  void Present(const uint8_t* picture, std::span<const ChangedRect> changed) override {
    // Only what changed is converted, and kept for a movie started later,
    // whose first frame it is; the rest is still there from before.
    for (const ChangedRect& r : changed) {
      PictureToPixels(picture, palette_, rgba_.data(), r);
      for (int y = r.y; y < r.y + r.height; ++y)
        std::copy_n(picture + y * kScreenWidth + r.x, r.width,
                    shown_.begin() + y * kScreenWidth + r.x);
    }
    PageShow(rgba_.data(), kScreenWidth, kScreenHeight, changed.data(), int(changed.size()));
    const uint64_t shown_at = ReadClock();
    if (movie_) AddToMovie(picture, shown_at);
  }

  uint64_t FrameIntervalMicros() override { return 1'000'000 / 60; }

  uint64_t NowMicros() override {
    if (++clock_asks_ < kAsksPerClockReading) return now_;
    return ReadClock();
  }

  HostClock LocalClock() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // The shell reads the clock on every turn of its loop, and the page's
    // calendar is dear: it is asked once a second.
    if (ts.tv_sec != clock_second_) {
      clock_second_ = ts.tv_sec;
      localtime_r(&ts.tv_sec, &clock_tm_);
    }
    return ClockFromCalendar(clock_tm_, int(ts.tv_nsec / 10'000'000));
  }

  void SleepUntil(uint64_t micros) override { Wait(micros, false); }

  void WaitForInput(uint64_t micros) override { Wait(micros, true); }

  bool ConsoleWrite(std::string_view text) override {
    PageConsole(text.data(), int(text.size()));
    return true;
  }

  [[noreturn]] void Exit(int code) override {
    PageExit(code);
    std::abort();
  }

 private:
  // The session from the press of "Nahrat" to the next, or to the end: the
  // replay script, written by the recorder into the working directory, and
  // the GIF of the canvas, encoded as each picture is shown.
  void StartRecordingSession() {
    std::snprintf(script_name_, sizeof script_name_, "rovos-%04d.txt",
                  std::clamp(PageRecordingNumber(), 0, 9999));
    if (!StartRecording(script_name_)) return PageRecordingDone(nullptr, 0);
    movie_.emplace();
    const double asked = PageLongestMovie();
    longest_movie_ = asked > 0 ? asked : double(kLongestPageMovieBytes);
    AtProgramEnd(StopRecordingAtEnd);
    movie_->movie.Begin(movie_->gif);
    movie_->movie.Show(shown_.data(), PageMicros());
    PageRecordingStarted(script_name_, int(std::strlen(script_name_)));
  }

  static void StopRecordingAtEnd(std::optional<int> exit_code) {
    auto& host = static_cast<PageHost&>(WebHost());
    if (host.movie_) host.StopRecordingSession(exit_code);
  }

  // The picture into the movie; at its longest the recording stops, with
  // what it has, and the page says why.
  void AddToMovie(const uint8_t* picture, uint64_t at) {
    movie_->movie.Show(picture, at);
    if (double(movie_->gif.bytes().size()) < longest_movie_) return;
    StopRecordingSession(std::nullopt);
    PageRecordingFull();
  }

  void StopRecordingSession(std::optional<int> exit_code) {
    FinishRecording(exit_code);
    movie_->movie.End(PageMicros());
    const std::vector<uint8_t>& gif = movie_->gif.bytes();
    PageRecordingDone(gif.data(), int(gif.size()));
    movie_.reset();
  }

  void Wait(uint64_t micros, bool for_input) {
    PageWait(double(micros) / 1000.0, for_input ? 1 : 0);
    last_yield_ = ReadClock();
  }

  uint64_t ReadClock() {
    clock_asks_ = 0;
    now_ = PageMicros();
    return now_;
  }

  const PixelPalette palette_ = MakePixelPalette(PixelOrder::kRgbaBytes);
  std::vector<uint32_t> rgba_ = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0xFF000000u);
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(kPictureSize, 0);
  struct Movie {
    MemorySink gif;
    PictureMovie movie;
  };
  std::optional<Movie> movie_;
  char script_name_[16] = "";
  int record_asked_ = 0;
  int input_waiting_ = 0;
  int pumps_ = 0;
  uint64_t last_yield_ = 0;
  uint64_t now_ = PageMicros();
  double longest_movie_ = 0;
  int clock_asks_ = 0;
  time_t clock_second_ = -1;
  tm clock_tm_ = {};
};

}  // namespace

Host& WebHost() {
  static PageHost host;
  return host;
}
