#include "drawing.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cyan_screen.h"
#include "hosts/window/scaled_picture.h"
#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/graphics/picture_changes.h"
#include "platform/graphics/pixels.h"
#include "platform/mouse.h"
#include "platform/seam/host.h"
#include "test_host.h"

namespace {

// A display that is always there and a clock that stands still.
TestHost host;

void OpenScreen() {
  static bool open = false;
  if (open) return;
  open = true;
  OpenCyanScreen(host);
  MouseReset();
  MouseShow();
  MouseSetPos(320, 240);
}

// The framebuffer becomes the presented picture with the pointer on it.
void ComposeFrame(benchmark::State& state) {
  OpenScreen();
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
  for (auto _ : state) {
    ComposePicture(picture.data());
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

// The same and on to the window's 32-bit pixels, the whole picture at 1x,
// as the window draws it afresh (shown, resized, exposed).
void ComposeFrameToPixels(benchmark::State& state) {
  OpenScreen();
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  const PixelPalette palette = MakePixelPalette(PixelOrder::kArgbWords);
  const PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()), kScreenWidth * 4,
                           kScreenWidth, kScreenHeight};
  const PicturePlacement at = PlacePicture(kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    ComposePicture(picture.data());
    ScaleIntoTarget(picture.data(), kWholePicture, palette, at, target);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

// A frame of the pointer moved by a pixel, as the service and the window make
// it: composed, compared with the last, and only the changed rows scaled into
// the window's pixels at 2x.
void PointerMoveToPixels(benchmark::State& state) {
  OpenScreen();
  std::vector<uint8_t> shown(kScreenWidth * kScreenHeight), next(shown.size());
  std::vector<uint32_t> pixels(4 * shown.size());
  const PixelPalette palette = MakePixelPalette(PixelOrder::kArgbWords);
  const PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()), 2 * kScreenWidth * 4,
                           2 * kScreenWidth, 2 * kScreenHeight};
  const PicturePlacement at = PlacePicture(2 * kScreenWidth, 2 * kScreenHeight);
  ComposePicture(shown.data());
  int16_t x = 320;
  for (auto _ : state) {
    x = int16_t(x == 320 ? 321 : 320);
    MouseSetPos(x, 240);
    ComposePicture(next.data());
    ChangedRect changed[kMaxChangedRects];
    const int count = FindChangedRects(shown.data(), next.data(), changed);
    for (int i = 0; i < count; ++i) ScaleIntoTarget(next.data(), changed[i], palette, at, target);
    shown.swap(next);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

void FullScreenBar(benchmark::State& state) {
  OpenScreen();
  int color = 0;
  for (auto _ : state) {
    SetFillStyle(SolidFill, int16_t(color++ & 15));
    Bar(0, 0, GetMaxX(), GetMaxY());
    benchmark::ClobberMemory();
  }
}

void MenuLabel(benchmark::State& state) {
  OpenScreen();
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (auto _ : state) {
    OutTextXY(8, int16_t(GetMaxY() - 40), "Vypnut R.O.V. OS");
    benchmark::ClobberMemory();
  }
}

uint8_t tip_buffer[ImageSize(81, 15)];

void TipSaveAndRestore(benchmark::State& state) {
  OpenScreen();
  for (auto _ : state) {
    GetImage(40, int16_t(GetMaxY() - 24), 120, int16_t(GetMaxY() - 10), tip_buffer);
    PutImage(40, int16_t(GetMaxY() - 24), tip_buffer, NormalPut);
    benchmark::ClobberMemory();
  }
}

// Keeps the median of each benchmark as well as showing the usual report.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(Samples& samples) : ConsoleReporter(OO_Tabular), samples_(samples) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median")
        samples_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  Samples& samples_;
};

}  // namespace

void RunDrawingBench(int& argc, char** argv, int repetitions, Samples& samples) {
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
  } benches[] = {{"compose", ComposeFrame},
                 {"compose_pixels", ComposeFrameToPixels},
                 {"pointer_move", PointerMoveToPixels},
                 {"bar", FullScreenBar},
                 {"label", MenuLabel},
                 {"tip", TipSaveAndRestore}};
  for (const auto& b : benches)
    benchmark::RegisterBenchmark(b.name, b.run)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  Collector collector(samples);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
}
