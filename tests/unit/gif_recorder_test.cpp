/*
 * Records movies as the window would, handing GifRecorder pictures and moments, and reads the
 * files back to check pictures and lengths. Start takes the file and the first picture, Show the
 * pictures that follow, and Stop ends the last frame and tells whether the movie is whole. A
 * failed Start needs no Stop. The other tests cover disks that are full or fill up, a path that
 * cannot be made, and a recorder used again after a movie or a failure.
 */
#include "hosts/window/gif_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gif_movie.h"
#include "platform/graphics/display.h"
#include "test_files.h"

namespace {

using Picture = std::vector<uint8_t>;

// The recorder counts in microseconds, so a moment in milliseconds is multiplied by this.
constexpr uint64_t kMs = 1000;

Picture Filled(uint8_t colour) {
  return Picture(std::size_t(kScreenWidth) * kScreenHeight, colour);
}

// A picture LZW cannot shrink, so that a few of them fill any buffer.
Picture Noise(unsigned seed) {
  std::mt19937 random(seed);
  Picture picture = Filled(0);
  // Four random bits a pixel come to 153,600 bytes a picture, which LZW has no pattern to reduce.
  for (uint8_t& pixel : picture) pixel = uint8_t(random() & 0x0F);
  return picture;
}

class GifRecorderTest : public ::testing::Test {
 protected:
  TemporaryCurrentFolder folder{"rovos-movie"};
};

// What the window presents, as (moment, picture) pairs, and the movie it
// must give: the pictures that lasted, with how long they lasted.
struct Presented {
  // Counted from the start of the movie; the test adds the host's clock.
  uint64_t ms;
  uint8_t colour;
};
struct MovieCase {
  const char* what;
  std::vector<Presented> shown;  // the first is the picture at the start
  uint64_t stop_ms;
  // Runs in parallel with the lengths below. In the case of the short picture, 2 lasts from 500 to
  // 510 ms and is dropped; 3 takes over its start, so 500 to 1000 ms gives 50 hundredths.
  std::vector<uint8_t> frames;
  std::vector<int> hundredths;
};

const MovieCase kMovieCases[] = {
    {"each picture as long as it was shown",
     {{0, 1}, {500, 2}, {1250, 3}},
     2000,
     {1, 2, 3},
     {50, 75, 75}},
    {"a picture presented again is no new frame",
     {{0, 1}, {300, 2}, {600, 2}, {900, 4}},
     1000,
     {1, 2, 4},
     {30, 60, 10}},
    {"a picture that comes back after another is a frame again",
     {{0, 1}, {400, 2}, {800, 1}},
     1200,
     {1, 2, 1},
     {40, 40, 40}},
    {"a picture shown less than two hundredths gives way to the next",
     {{0, 1}, {500, 2}, {510, 3}},
     1000,
     {1, 3},
     {50, 50}},
    {"nothing presented after the start: one frame until the stop", {{0, 5}}, 3000, {5}, {300}},
};

TEST_F(GifRecorderTest, TheMovieHoldsThePicturesForAsLongAsTheyWereShown) {
  for (const MovieCase& c : kMovieCases) {
    SCOPED_TRACE(c.what);
    const std::string path = "movie.gif";
    GifRecorder recorder;
    // Moments of the host's clock, far from zero.
    constexpr uint64_t kStart = 7'654'321'000;
    // The first picture goes in through Start, so the loop over Show begins at index 1.
    ASSERT_TRUE(recorder.Start(path, Filled(c.shown[0].colour).data(), kStart)) << recorder.error();
    EXPECT_TRUE(recorder.recording());
    for (std::size_t i = 1; i < c.shown.size(); ++i)
      recorder.Show(Filled(c.shown[i].colour).data(), kStart + c.shown[i].ms * kMs);
    // The last picture has no successor to end it; the moment of the stop gives its length.
    ASSERT_TRUE(recorder.Stop(kStart + c.stop_ms * kMs)) << recorder.error();
    EXPECT_FALSE(recorder.recording());

    const GifMovie movie = ReadGifMovie(path);
    ASSERT_EQ(movie.error, "");
    EXPECT_EQ(movie.width, kScreenWidth);
    EXPECT_EQ(movie.height, kScreenHeight);
    EXPECT_EQ(movie.delays, c.hundredths);
    ASSERT_EQ(movie.pictures.size(), c.frames.size());
    for (std::size_t f = 0; f < c.frames.size(); ++f)
      EXPECT_EQ(movie.pictures[f], Filled(c.frames[f])) << "frame " << f;
  }
}

TEST_F(GifRecorderTest, ASecondMovieStartsAfresh) {
  GifRecorder recorder;
  ASSERT_TRUE(recorder.Start("first.gif", Filled(1).data(), 0));
  recorder.Show(Filled(2).data(), 200 * kMs);
  ASSERT_TRUE(recorder.Stop(400 * kMs));
  // Starts with the picture the first movie ended on. If anything of that movie were kept, this
  // picture could pass for one already shown. Its 100 ms must give one frame of 10 hundredths.
  ASSERT_TRUE(recorder.Start("second.gif", Filled(2).data(), 1000 * kMs));
  ASSERT_TRUE(recorder.Stop(1100 * kMs));
  const GifMovie second = ReadGifMovie("second.gif");
  ASSERT_EQ(second.error, "");
  EXPECT_EQ(second.delays, std::vector<int>{10});
  ASSERT_EQ(second.pictures.size(), 1u);
  EXPECT_EQ(second.pictures[0], Filled(2));
}

TEST_F(GifRecorderTest, AFullDiskIsToldAtTheStart) {
  GifRecorder recorder;
  EXPECT_FALSE(recorder.Start("/dev/full", Noise(0).data(), 0));
  EXPECT_FALSE(recorder.recording());
  // The reason stays readable after the failed start, and the recorder must then take a new movie
  // as if nothing had happened.
  EXPECT_NE(recorder.error().find("No space left on device"), std::string::npos)
      << recorder.error();
  // The next movie can be made.
  ASSERT_TRUE(recorder.Start("after.gif", Filled(3).data(), 3000 * kMs)) << recorder.error();
  EXPECT_TRUE(recorder.Stop(3500 * kMs));
}

TEST_F(GifRecorderTest, ADiskThatFillsStopsTheMovieAndKeepsEveryFrameFinished) {
  GifRecorder recorder;
  {
    // Room for two pictures of noise and a half.
    const FileSizeLimit limit(480'000);
    ASSERT_TRUE(recorder.Start("movie.gif", Noise(0).data(), 0)) << recorder.error();
    // Ten pictures are far more than the limit holds, so the loop is expected to end by failure
    // and not by its count.
    for (unsigned i = 1; i < 10 && !recorder.failed(); ++i) {
      recorder.Show(Noise(i).data(), i * 100 * kMs);
      // Each picture settles the one before it, and that one's length lets
      // the one before that into the file.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      // After picture i the wait is for i - 1 frames in the file: with i = 3, until two are
      // written. This keeps pictures from piling up ahead of the writing. The deadline of 30
      // seconds turns a writer that has stalled into a failed test instead of a hanging one.
      while (recorder.frames() + 1 < int(i) && !recorder.failed() &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    }
    ASSERT_TRUE(recorder.failed()) << "the movie went on writing to a full disk";
    // Stop still has to be called after a failure; it returns false and ends the recording.
    EXPECT_FALSE(recorder.Stop(2000 * kMs));
  }
  EXPECT_FALSE(recorder.recording());
  EXPECT_NE(recorder.error().find("File too large"), std::string::npos) << recorder.error();
  // The third frame met the limit partway. The two before it must be counted, and be readable from
  // the file as they were shown.
  EXPECT_EQ(recorder.frames(), 2);
  const GifMovie movie = ReadGifMovie("movie.gif");
  ASSERT_EQ(movie.error, "");
  ASSERT_EQ(movie.pictures.size(), 2u);
  for (unsigned f = 0; f < 2; ++f) EXPECT_TRUE(movie.pictures[f] == Noise(f)) << "frame " << f;
}

TEST_F(GifRecorderTest, AMovieThatCannotBeMadeIsNotStarted) {
  GifRecorder recorder;
  // The folder does not exist, so the failure comes from creating the file, before any picture is
  // coded.
  EXPECT_FALSE(recorder.Start("no/such/folder.gif", Filled(1).data(), 0));
  EXPECT_FALSE(recorder.recording());
  EXPECT_NE(recorder.error().find("No such file or directory"), std::string::npos)
      << recorder.error();
}

}  // namespace
