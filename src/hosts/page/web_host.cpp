// The browser page, through the page's script (web/page/main.js, which
// creates the module with its functions as Module.page; every call into it
// is in page_calls.h); the only file that knows the browser. Every wait
// hands the page back to the browser until its time or the next input, so
// the polling shell never blocks the page and an idle one costs it nothing.
//
// What this host does of docs/hosts.md's checklist:
// - the Host of host.h, and WebHost(), the free function the page's
//   entry point (src/programs/page/main.cpp) chooses it by;
// - its own end: none; the page is closed or reloaded with the program,
//   and Exit shows the end on the page and never returns;
// - the recording ("Nahrat") and its movie registered with AtProgramEnd
//   as they begin, so Halt finishes them;
// - signals: none reach a page;
// - waits hand the page back to the browser (PageWait), input wakes them.
#include "hosts/page/web_host.h"

#include <emscripten.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "hosts/page/movie_limit.h"
#include "hosts/page/page_calls.h"
#include "picture_files/byte_sink.h"
#include "picture_files/picture_movie.h"
#include "platform/arrow_shape.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"
#include "platform/graphics/pointer_image.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"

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
constexpr uint64_t kMicrosPerHundredth = 10'000;
constexpr std::size_t kPictureSize = std::size_t(kScreenWidth) * kScreenHeight;

uint64_t PageMicros() {
  return uint64_t(emscripten_get_now() * 1000.0);
}

class PageHost final : public Host {
 public:
  PageHost() { PageAttach(&input_waiting_, &record_asked_, &mark_asked_, &pointer_again_); }

  bool OpenDisplay() override {
    composed_.Forget();
    bare_changed_ = true;
    PageOpenDisplay();
    return true;
  }

  void CloseDisplay() override {
    showing_ = false;
    PageCloseDisplay();
  }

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
    if (mark_asked_ != 0) {
      mark_asked_ = 0;
      // The moment marked, for a player's timeline, numbered as the window numbers its marks.
      if (movie_) {
        char text[24];
        std::snprintf(text, sizeof text, "mark %d", ++marks_made_);
        RecordMark(text);
      }
    }
    if (pointer_again_ != 0) {
      pointer_again_ = 0;
      if (showing_) Show();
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

  // A page cannot move the viewer's cursor: until the viewer moves, the
  // shell's arrow is drawn where the driver put it.
  void WarpPointer(int, int) override { PageWarped(); }

  void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
               const PointerImage& pointer) override {
    // The picture without the pointer is kept, for the page to show it
    // again with the pointer drawn or not as its own changes say.
    for (const ChangedRect& r : changed)
      for (int y = r.y; y < r.y + r.height; ++y)
        std::copy_n(picture + y * kScreenWidth + r.x, r.width,
                    bare_.begin() + y * kScreenWidth + r.x);
    bare_changed_ = bare_changed_ || !changed.empty();
    pointer_ = pointer;
    showing_ = true;
    Show();
    const uint64_t shown_at = ReadClock();
    if (movie_) AddToMovie(RecordedPicture(), shown_at);
  }

  uint64_t FrameIntervalMicros() override { return 1'000'000 / 60; }

  uint64_t NowMicros() override {
    if (++clock_asks_ < kAsksPerClockReading) return now_;
    return ReadClock();
  }

  HostClock LocalClock() override {
    // The shell reads the clock on every turn of its loop, thousands of
    // times after a move, and each reading is a call out of the module: it
    // is read once a hundredth of the page's own clock, which the shell's
    // polls keep fresh, and the calendar once a second.
    if (clock_second_ < 0 || now_ - clock_read_at_ >= kMicrosPerHundredth ||
        now_ < clock_read_at_) {
      clock_read_at_ = now_;
      timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      if (ts.tv_sec != clock_second_) {
        clock_second_ = ts.tv_sec;
        localtime_r(&ts.tv_sec, &clock_tm_);
      }
      clock_hundredths_ = int(ts.tv_nsec / 10'000'000);
    }
    return ClockFromCalendar(clock_tm_, clock_hundredths_);
  }

  void SleepUntil(uint64_t micros) override { Wait(micros, false); }

  // Input already come ends the wait before it begins: no turn of the
  // browser's, and no unwinding of the program's stack for it.
  void WaitForInput(uint64_t micros) override {
    if (input_waiting_ == 0 && record_asked_ == 0 && pointer_again_ == 0) Wait(micros, true);
  }

  bool ConsoleWrite(std::string_view text) override {
    PageConsole(text.data(), int(text.size()));
    return true;
  }

  [[noreturn]] void Exit(int code) override {
    PageExit(code);
    std::abort();
  }

 private:
  // The canvas shows the picture and the pointer drawn over it, unless the
  // page shows the pointer as the browser's cursor; only what changed is
  // converted and sent, and nothing when only a pointer the canvas does
  // not draw moved.
  void Show() {
    PointerImage drawn = pointer_;
    const ChangedRect covers = PointerShapeBounds(pointer_);
    if (PagePointer(pointer_.x, pointer_.y, pointer_.visible ? 1 : 0, IsArrow(pointer_) ? 1 : 0,
                    covers.x, covers.y, covers.width, covers.height, pointer_.hot_x,
                    pointer_.hot_y) != 0)
      drawn.visible = false;
    if (!bare_changed_ && SamePointerImage(drawn, drawn_)) return;
    bare_changed_ = false;
    drawn_ = drawn;
    ChangedRect changed[kMaxChangedRects];
    const int count = composed_.Update(bare_.data(), drawn, changed);
    if (count == 0) return;
    for (int i = 0; i < count; ++i)
      PictureToPixels(composed_.picture(), palette_, rgba_.data(), changed[i]);
    PageShow(rgba_.data(), kScreenWidth, kScreenHeight, changed, count);
  }

  // Whether the shape is the arrow of the site's cursor images.
  bool IsArrow(const PointerImage& pointer) {
    if (pointer.shape_id != arrow_checked_) {
      arrow_checked_ = pointer.shape_id;
      is_arrow_ = pointer.hot_x == kArrowShape.HotSpotX && pointer.hot_y == kArrowShape.HotSpotY &&
                  std::equal(std::begin(pointer.screen_mask), std::end(pointer.screen_mask),
                             std::begin(kArrowShape.ScreenMask)) &&
                  std::equal(std::begin(pointer.cursor_mask), std::end(pointer.cursor_mask),
                             std::begin(kArrowShape.CursorMask));
    }
    return is_arrow_;
  }

  // The picture as the shell has it, pointer and all, for a movie: the
  // canvas's, unless the browser's cursor shows the pointer.
  const uint8_t* RecordedPicture() {
    if (drawn_.visible == pointer_.visible) return composed_.picture();
    std::copy(bare_.begin(), bare_.end(), recorded_.begin());
    DrawPointerImage(pointer_, recorded_.data());
    return recorded_.data();
  }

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
    movie_->movie.Show(RecordedPicture(), PageMicros());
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
  ComposedPicture composed_;
  // The picture without the pointer, whether it changed since the canvas
  // showed it, the pointer, and the pointer as the canvas draws it.
  std::vector<uint8_t> bare_ = std::vector<uint8_t>(kPictureSize, 0);
  bool bare_changed_ = true;
  // A picture was presented since the display opened, and it is still open.
  bool showing_ = false;
  PointerImage pointer_{};
  PointerImage drawn_{};
  uint32_t arrow_checked_ = 0;
  bool is_arrow_ = false;
  std::vector<uint8_t> recorded_ = std::vector<uint8_t>(kPictureSize, 0);
  struct Movie {
    MemorySink gif;
    PictureMovie movie;
  };
  std::optional<Movie> movie_;
  char script_name_[16] = "";
  int record_asked_ = 0;
  int mark_asked_ = 0;
  int marks_made_ = 0;
  int input_waiting_ = 0;
  int pointer_again_ = 0;
  int pumps_ = 0;
  uint64_t last_yield_ = 0;
  uint64_t now_ = PageMicros();
  double longest_movie_ = 0;
  int clock_asks_ = 0;
  time_t clock_second_ = -1;
  uint64_t clock_read_at_ = 0;
  int clock_hundredths_ = 0;
  tm clock_tm_ = {};
};

}  // namespace

Host& WebHost() {
  static PageHost host;
  return host;
}
