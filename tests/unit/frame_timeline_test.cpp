/*
 * Feeds pictures at chosen times to a FrameTimeline and checks the frames it hands to its
 * callback, with their lengths in hundredths of a second. Frames does this for a table of one-byte
 * pictures, turning milliseconds into the microseconds the timeline takes and keeping the frames
 * in the order they come. The second test uses three-byte pictures, to see that a difference in
 * the last byte is enough for a new frame.
 */
#include "picture_files/frame_timeline.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A picture is one byte here: its colour stands for the whole picture.
struct Shown {
  uint8_t picture;
  uint64_t millis;
};

std::vector<std::pair<int, int>> Frames(const std::vector<Shown>& shown, uint64_t end_millis) {
  std::vector<std::pair<int, int>> frames;
  FrameTimeline timeline([&](const FrameTimeline::Picture& picture, int hundredths) {
    frames.emplace_back(picture.at(0), hundredths);
  });
  for (const Shown& s : shown) timeline.Show(&s.picture, 1, s.millis * 1000);
  // The last picture has no successor to end it, so its length comes from the time given here, and
  // the list is complete only after this call.
  timeline.End(end_millis * 1000);
  return frames;
}

using FrameList = std::vector<std::pair<int, int>>;

// In the rounding case the edges at 0, 25, 50 and 75 ms fall on 0, 3, 5 and 8 hundredths, so the
// frames last 3, 2 and 3; rounding each 2.5 up by itself would give 9 in all.
TEST(FrameTimeline, FramesLastAsLongAsTheirPicturesInVirtualTime) {
  const struct {
    const char* what;
    std::vector<Shown> shown;
    uint64_t end_millis;
    FrameList frames;  // (picture, hundredths)
  } cases[] = {
      {"nothing shown, no frames", {}, 1000, {}},
      {"one picture lasts to the end", {{1, 0}}, 1500, {{1, 150}}},
      {"two pictures", {{1, 0}, {2, 400}}, 1000, {{1, 40}, {2, 60}}},
      {"the same picture again merges", {{1, 0}, {1, 300}, {2, 500}}, 600, {{1, 50}, {2, 10}}},
      {"a picture shorter than 20 ms gives way to the next",
       {{1, 0}, {2, 100}, {3, 110}},
       300,
       {{1, 10}, {3, 20}}},
      {"a flicker back to the picture before vanishes",
       {{1, 0}, {2, 500}, {1, 505}, {3, 800}},
       1000,
       {{1, 80}, {3, 20}}},
      {"rounding on one grid keeps the total",
       {{1, 0}, {2, 25}, {3, 50}},
       75,
       {{1, 3}, {2, 2}, {3, 3}}},
      {"a start later than zero counts from there",
       {{1, 2000}, {2, 2500}},
       3000,
       {{1, 50}, {2, 50}}},
      {"a last frame is never shorter than two hundredths",
       {{1, 0}, {2, 100}},
       100,
       {{1, 10}, {2, 2}}},
      {"a very long frame keeps to what a GIF can hold",
       {{1, 0}, {2, 1'000'000}},
       1'001'000,
       {{1, FrameTimeline::kLongestFrameHundredths}, {2, 100}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Frames(c.shown, c.end_millis), c.frames) << c.what;
}

TEST(FrameTimeline, ComparesWholePictures) {
  std::vector<FrameTimeline::Picture> frames;
  FrameTimeline timeline(
      [&](const FrameTimeline::Picture& picture, int) { frames.push_back(picture); });
  const uint8_t a[3] = {1, 2, 3}, b[3] = {1, 2, 4};
  timeline.Show(a, 3, 0);
  timeline.Show(b, 3, 100'000);
  // The same picture again lengthens the second frame and starts no third.
  timeline.Show(b, 3, 200'000);
  timeline.End(300'000);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (FrameTimeline::Picture{1, 2, 3}));
  EXPECT_EQ(frames[1], (FrameTimeline::Picture{1, 2, 4}));
}

}  // namespace
