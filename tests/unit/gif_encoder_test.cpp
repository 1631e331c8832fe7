/*
 * Checks GifEncoder by writing movies through it and reading them back, with giflib directly or
 * through ReadGifMovie, and comparing the pictures and delays with those fed in. The encoder
 * writes to a ByteSink, so the tests choose where the bytes go: a real file, memory, a sink that
 * inspects or limits what it holds, or one that reports each write to another process.
 * WholeScreenMovie supplies the pictures for most of the larger tests, and ExpectFramesFed judges
 * movies that were cut short. An encoder is used in one order: Begin, then AddFrame for each
 * picture, until a call fails.
 */
#include "picture_files/gif_encoder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gif_movie.h"
#include "picture_files/file_sink.h"
#include "platform/graphics/display.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using Picture = std::vector<uint8_t>;

// A GIF written by the encoder, read back by giflib.
class GifFile : public ::testing::Test {
 protected:
  // The handle is null in tests that never call Read, and giflib must not be asked to close that.
  void TearDown() override {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }

  // Call this once the encoder's file is closed. Slurping loads all the images and their extension
  // blocks into SavedImages, which the helpers below index without looking whether they are there.
  void Read() {
    int error = 0;
    gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  }

  // The delay is in hundredths of a second, the unit AddFrame takes, so the two compare directly.
  int Delay(int frame) const {
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, frame, &control);
    return control.DelayTime;
  }

  // The 16 colours of the display, in the one palette of the file.
  void ExpectThePalette() const {
    ASSERT_NE(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->SColorMap->ColorCount, 16);
    for (int i = 0; i < 16; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      // Packed as 0xRRGGBB, red in the high byte, to match the form of the display's Palette.
      EXPECT_EQ(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue, Palette[i]) << i;
    }
  }

  // The application block that makes viewers loop the movie for ever.
  bool LoopsForEver() const {
    // giflib hangs the extension blocks that come before an image on that image, so a block at the
    // head of the file is found with the first one. The name and its data are two neighbouring
    // blocks, hence the search by pairs. The data is a 1 and then a loop count of two bytes, where
    // zero means without end.
    const SavedImage& image = gif->SavedImages[0];
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
      const ExtensionBlock& name = image.ExtensionBlocks[i];
      const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
      if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(name.Bytes), 11) == "NETSCAPE2.0" &&
          data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
        return true;
    }
    return false;
  }

  // The path below is relative, so the movie lands in this temporary folder and needs the folder
  // to be current for the whole test.
  TemporaryCurrentFolder folder{"rovos-gif"};
  const std::string path = "movie.gif";
  GifFileType* gif = nullptr;
};

constexpr int kWidth = 8, kHeight = 6;

Picture Filled(uint8_t colour, int width = kWidth, int height = kHeight) {
  return Picture(std::size_t(width) * height, colour);
}

// A picture LZW cannot shrink: it fills the code table again and again, at
// every width of code.
Picture Noise(unsigned seed, int width = kScreenWidth, int height = kScreenHeight) {
  // The seed fixes the picture, as the standard sets what mt19937 yields, so a failure can be
  // repeated. The remainder keeps each pixel within the 16 colours.
  std::mt19937 random(seed);
  Picture picture(std::size_t(width) * height);
  for (uint8_t& pixel : picture) pixel = uint8_t(random() % 16);
  return picture;
}

TEST_F(GifFile, StoresTheFirstFrameWholeAndThenOnlyWhatChanged) {
  Picture first = Filled(3), second = Filled(3);
  second[2 * kWidth + 5] = 12;  // (5, 2)
  second[4 * kWidth + 1] = 15;  // (1, 4)
  FileSink file;
  GifEncoder encoder;
  ASSERT_TRUE(file.Open(path)) << file.error();
  ASSERT_TRUE(encoder.Begin(file, kWidth, kHeight, 2)) << file.error();
  ASSERT_TRUE(encoder.AddFrame(first.data(), 50));
  ASSERT_TRUE(encoder.AddFrame(second.data(), 7));
  // The encoder does not merge equal pictures: the same one again is a frame of its own, with its
  // own delay.
  ASSERT_TRUE(encoder.AddFrame(second.data(), 120));  // nothing changed
  ASSERT_TRUE(file.Close()) << file.error();
  Read();

  EXPECT_EQ(gif->SWidth, kWidth * 2);
  EXPECT_EQ(gif->SHeight, kHeight * 2);
  ExpectThePalette();
  EXPECT_TRUE(LoopsForEver());
  ASSERT_EQ(gif->ImageCount, 3);
  EXPECT_EQ(Delay(0), 50);
  EXPECT_EQ(Delay(1), 7);
  EXPECT_EQ(Delay(2), 120);

  const GifImageDesc& whole = gif->SavedImages[0].ImageDesc;
  EXPECT_EQ((std::vector<int>{whole.Left, whole.Top, whole.Width, whole.Height}),
            (std::vector<int>{0, 0, 16, 12}));
  // The box around (1, 2) to (5, 4), doubled.
  const GifImageDesc& changed = gif->SavedImages[1].ImageDesc;
  // Columns 1 to 5 and rows 2 to 4 make a box of 5 by 3 at (1, 2); at scale 2 that is 10 by 6 at
  // (2, 4).
  EXPECT_EQ((std::vector<int>{changed.Left, changed.Top, changed.Width, changed.Height}),
            (std::vector<int>{2, 4, 10, 6}));
  const GifImageDesc& same = gif->SavedImages[2].ImageDesc;
  EXPECT_EQ((std::vector<int>{same.Width, same.Height}), (std::vector<int>{2, 2}))
      << "an unchanged frame carries one picture pixel";

  const GifMovie movie = ReadGifMovie(path);
  ASSERT_EQ(movie.error, "");
  // The last picture is built from all three frames laid over one another, so it also shows that
  // the small unchanged frame spoils nothing. Each picture pixel covers 2 by 2 here, which halving
  // x and y undoes.
  for (int y = 0; y < kHeight * 2; ++y)
    for (int x = 0; x < kWidth * 2; ++x)
      EXPECT_EQ(movie.pictures[2][y * kWidth * 2 + x], second[(y / 2) * kWidth + x / 2])
          << "(" << x << ", " << y << ")";
}

TEST_F(GifFile, ACreatedFileIsReadableByOthersAndAMissingFolderOrFullDeviceFails) {
  FileSink file;
  GifEncoder encoder;
  ASSERT_TRUE(file.Open(path));
  ASSERT_TRUE(encoder.Begin(file, kWidth, kHeight));
  ASSERT_TRUE(encoder.AddFrame(Filled(1).data(), 10));
  ASSERT_TRUE(file.Close());
  EXPECT_NE(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);

  FileSink nowhere;
  EXPECT_FALSE(nowhere.Open("no/such.gif"));
  EXPECT_EQ(nowhere.error(), "cannot create the file: No such file or directory");

  // The start of the file is written at once, so a full disk is told there.
  FileSink full;
  GifEncoder refused;
  // Opening this Linux device succeeds and every write to it fails for want of space, so the first
  // error can only come from Begin.
  ASSERT_TRUE(full.Open("/dev/full"));
  EXPECT_FALSE(refused.Begin(full, kWidth, kHeight));
  EXPECT_TRUE(refused.failed());
  // A failure lasts: after a refused Begin the encoder takes no frame, and the sink still tells
  // the first reason.
  EXPECT_FALSE(refused.AddFrame(Filled(1).data(), 10));
  EXPECT_EQ(full.error(), "cannot write the file: No space left on device");
}

// 640x480 pictures that take the coder through all its cases, and their delays.
struct Fed {
  std::vector<Picture> pictures;
  std::vector<int> delays;
};

// The order matters to the tests below, which pick pictures by index: 0 is noise, 1 has the bar, 2
// repeats 1, 3 differs from it in one pixel, and 4 is a single colour.
Fed WholeScreenMovie() {
  constexpr int kW = kScreenWidth, kH = kScreenHeight;
  Fed fed;
  Picture picture = Noise(14);
  fed.pictures.push_back(picture);
  // A bar of one colour: the long runs, each code made of the one before.
  for (int y = 100; y < 300; ++y)
    for (int x = 0; x < 400; ++x) picture[y * kW + x] = 9;
  fed.pictures.push_back(picture);
  fed.pictures.push_back(picture);  // nothing changed
  // Flipping the lowest bit is sure to change the pixel and keeps it within 0 to 15.
  picture[kW * kH - 1] ^= 1;        // the last pixel alone
  fed.pictures.push_back(picture);
  picture.assign(picture.size(), 15);
  fed.pictures.push_back(picture);
  // The last delay is more than the 16 bits a GIF has for it, and is expected back as 65535.
  fed.delays = {3, 250, 2, 1, 70000};
  return fed;
}

TEST_F(GifFile, GiflibReadsTheFramesFedInFrameForFrame) {
  const Fed fed = WholeScreenMovie();
  FileSink file;
  GifEncoder encoder;
  ASSERT_TRUE(file.Open(path));
  ASSERT_TRUE(encoder.Begin(file, kScreenWidth, kScreenHeight));
  for (std::size_t i = 0; i < fed.pictures.size(); ++i)
    ASSERT_TRUE(encoder.AddFrame(fed.pictures[i].data(), fed.delays[i]));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(encoder.frames(), int(fed.pictures.size()));

  const GifMovie movie = ReadGifMovie(path);
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ((std::vector<int>{movie.width, movie.height}),
            (std::vector<int>{kScreenWidth, kScreenHeight}));
  EXPECT_EQ(movie.delays, (std::vector<int>{3, 250, 2, 1, 65535}));
  ASSERT_EQ(movie.pictures.size(), fed.pictures.size());
  for (std::size_t i = 0; i < fed.pictures.size(); ++i)
    EXPECT_TRUE(movie.pictures[i] == fed.pictures[i]) << "frame " << i;
}

// Each pixel repeated scale times across and down.
Picture ScaledCopy(const Picture& picture, int width, int scale) {
  // The height follows from the size, so width must divide the number of pixels exactly.
  const int height = int(picture.size()) / width;
  Picture copy(picture.size() * scale * scale);
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x)
      copy[std::size_t(y) * width * scale + x] = picture[(y / scale) * width + x / scale];
  return copy;
}

// The delays run 1, 2, 3 and so on whatever the scale, so two codings of the same list can differ
// only in their pictures.
std::vector<uint8_t> Coded(const std::vector<Picture>& pictures, int width, int height, int scale) {
  MemorySink sink;
  GifEncoder encoder;
  encoder.Begin(sink, width, height, scale);
  int delay = 1;
  for (const Picture& picture : pictures) encoder.AddFrame(picture.data(), delay++);
  return sink.bytes();
}

TEST(GifScaling, CodingEnlargedIsCodingAnEnlargedCopy) {
  // Not the unchanged frame: it carries one picture pixel, scale x scale.
  const Fed fed = WholeScreenMovie();
  // At scale 2 the unchanged frame would be 2 by 2 pixels, but only 1 by 1 when the enlarged copy
  // is coded at scale 1, so its bytes could not agree.
  const std::vector<Picture> changing = {fed.pictures[0], fed.pictures[1], fed.pictures[3],
                                         fed.pictures[4]};
  const struct {
    int width, height, scale;
    std::vector<Picture> pictures;
  } cases[] = {
      {kScreenWidth, kScreenHeight, 2, changing},
      {kScreenWidth, kScreenHeight, 3, changing},
      // The largest scale on a small picture, whose copy stays small.
      {40, 30, 16, {Noise(1, 40, 30), Filled(4, 40, 30), Noise(2, 40, 30)}},
  };
  for (const auto& c : cases) {
    std::vector<Picture> copies;
    for (const Picture& picture : c.pictures)
      copies.push_back(ScaledCopy(picture, c.width, c.scale));
    const std::vector<uint8_t> enlarged = Coded(c.pictures, c.width, c.height, c.scale);
    EXPECT_TRUE(enlarged == Coded(copies, c.width * c.scale, c.height * c.scale, 1))
        << "scale " << c.scale;
    // Equal bytes could still be equally wrong, so the last picture is also decoded and compared.
    const GifMovie movie = ReadGifMovie(enlarged);
    ASSERT_EQ(movie.error, "") << "scale " << c.scale;
    EXPECT_TRUE(movie.pictures.back() == copies.back()) << "scale " << c.scale;
  }
}

// A sink that looks at what it holds after everything it is given, and may
// take no more than so many bytes, as a disk that fills.
class WatchedSink final : public ByteSink {
 public:
  std::function<void(const std::vector<uint8_t>&)> watch;
  // The default is no limit at all.
  std::size_t room = SIZE_MAX;

  bool Append(const uint8_t* bytes, std::size_t size) override {
    // The inner min keeps the subtraction from wrapping below zero. With room for 40 and 33 held,
    // a piece of 10 has 7 bytes taken and is refused, leaving a partial write behind as a full
    // disk does.
    const std::size_t taken = std::min(size, room - std::min(room, bytes_.size()));
    bytes_.insert(bytes_.end(), bytes, bytes + taken);
    if (watch) watch(bytes_);
    return taken == size;
  }
  // This changes a byte already held and needs no room, so it succeeds even when the sink is full;
  // an offset past the end throws.
  bool Overwrite(std::size_t offset, uint8_t byte) override {
    bytes_.at(offset) = byte;
    if (watch) watch(bytes_);
    return true;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The frames giflib finds are the first ones fed in, and there are at least
// as many as were finished.
void ExpectFramesFed(const GifMovie& movie, const std::vector<Picture>& fed, int finished) {
  ASSERT_EQ(movie.error, "") << finished << " frames finished";
  EXPECT_GE(int(movie.pictures.size()), finished);
  // This must stop the check, as the loop below would otherwise index past the pictures fed in.
  ASSERT_LE(movie.pictures.size(), fed.size());
  for (std::size_t i = 0; i < movie.pictures.size(); ++i)
    EXPECT_TRUE(movie.pictures[i] == fed[i]) << "frame " << i;
}

TEST(GifStreaming, AfterTheFirstFrameTheSinkHoldsAMovieAtEveryMoment) {
  const Fed fed = WholeScreenMovie();
  WatchedSink sink;
  GifEncoder encoder;
  int finished = 0, looks = 0;
  ASSERT_TRUE(encoder.Begin(sink, kScreenWidth, kScreenHeight));
  // A frame's pieces come after the trailer, which stays until the frame is whole.
  sink.watch = [&](const std::vector<uint8_t>& bytes) {
    ++looks;
    // Until the first frame is whole there is no picture to read, so the bytes need not be a movie
    // yet.
    if (finished == 0) return;
    const GifMovie movie = ReadGifMovie(bytes);
    ExpectFramesFed(movie, fed.pictures, finished);
    EXPECT_LE(int(movie.pictures.size()), finished + 1);
  };
  for (std::size_t i = 0; i < fed.pictures.size(); ++i) {
    ASSERT_TRUE(encoder.AddFrame(fed.pictures[i].data(), fed.delays[i]));
    finished = encoder.frames();
  }
  EXPECT_GT(looks, 2 * int(fed.pictures.size())) << "the frames came in one piece each";
  EXPECT_EQ(ReadGifMovie(sink.bytes()).pictures.size(), fed.pictures.size());
}

TEST(GifStreaming, ADiskThatFillsKeepsEveryFrameFinished) {
  const Fed fed = WholeScreenMovie();
  // Where each frame ends, in a sink with room for all.
  std::vector<std::size_t> ends;
  {
    MemorySink sink;
    GifEncoder encoder;
    encoder.Begin(sink, kScreenWidth, kScreenHeight);
    // ends[0] is the size after Begin and ends[i] the size after frame i, counted from 1. The
    // cases below use these to place the limit to the byte: ends[1] holds the first frame whole,
    // and one byte less holds none.
    ends.push_back(sink.bytes().size());
    for (std::size_t i = 0; i < fed.pictures.size(); ++i) {
      encoder.AddFrame(fed.pictures[i].data(), fed.delays[i]);
      ends.push_back(sink.bytes().size());
    }
  }
  // A room of 40 stops Begin itself, as the header's 13 bytes and the 48 of a 16-colour palette
  // already come to 61.
  const struct {
    const char* what;
    std::size_t room;
    bool begins;
    int frames;
  } cases[] = {
      {"full before the file's start", 40, false, 0},
      {"full inside the first frame", ends[0] + 1000, true, 0},
      {"full just before the first frame's trailer", ends[1] - 1, true, 0},
      {"room for the first frame exactly", ends[1], true, 1},
      {"full inside the third frame", ends[2] + 10, true, 2},
      {"full inside the last frame", ends.back() - 1, true, int(fed.pictures.size()) - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WatchedSink sink;
    sink.room = c.room;
    GifEncoder encoder;
    ASSERT_EQ(encoder.Begin(sink, kScreenWidth, kScreenHeight), c.begins);
    for (std::size_t i = 0; i < fed.pictures.size(); ++i)
      if (!encoder.AddFrame(fed.pictures[i].data(), fed.delays[i])) break;
    // No case has room for all the frames, so each must end in a refusal, be it in Begin or in a
    // later frame.
    EXPECT_TRUE(encoder.failed());
    EXPECT_EQ(encoder.frames(), c.frames);
    EXPECT_LE(sink.bytes().size(), c.room) << "nothing more was written after the refusal";
    if (c.frames > 0) ExpectFramesFed(ReadGifMovie(sink.bytes()), fed.pictures, c.frames);
  }
}

// A sink that tells over a pipe each time it has been given something: 'a'
// for a piece appended, 'f' for a frame finished.
class ReportingSink final : public ByteSink {
 public:
  // The file is only referred to, so it must outlive this sink.
  ReportingSink(FileSink& file, int fd) : file_(file), fd_(fd) {}
  bool Append(const uint8_t* bytes, std::size_t size) override {
    // The report goes out only after the file has accepted the bytes; the other way round, the
    // reader could count a frame the file never got. A report that fails counts as a failed write.
    return file_.Append(bytes, size) && Report('a');
  }
  bool Overwrite(std::size_t offset, uint8_t byte) override {
    return file_.Overwrite(offset, byte) && Report('f');
  }

 private:
  bool Report(char what) const { return write(fd_, &what, 1) == 1; }
  FileSink& file_;
  int fd_;
};

TEST_F(GifFile, AMovieKilledAtRandomMomentsIsAMovieOfEveryFrameFinished) {
  constexpr int kFrames = 24;
  std::vector<Picture> fed(kFrames);
  // Each frame has a seed of its own, so one lost or out of place shows up. They are made before
  // the fork, so writer and checker hold the same pictures.
  for (int i = 0; i < kFrames; ++i) fed[i] = Noise(100 + i);
  std::mt19937 random(22);
  constexpr int kKills = 16;
  int killed = 0;
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      FileSink file;
      ReportingSink sink(file, report[1]);
      GifEncoder encoder;
      if (!file.Open(path) || !encoder.Begin(sink, kScreenWidth, kScreenHeight)) _exit(1);
      for (int i = 0; i < kFrames; ++i)
        if (!encoder.AddFrame(fed[i].data(), 10)) _exit(1);
      // The child must leave by _exit here and above: returning would run the rest of the test and
      // the fixture's clean-up a second time, in a copy of the process.
      _exit(0);
    }
    // With the parent's copy of the write end open, read would never see the end of the pipe, and
    // a child that stopped early would leave the loop below waiting for ever.
    close(report[1]);
    // The kill comes after the first frame and a random number of the
    // writer's reports more, while it goes on writing.
    const int more = int(random() % 24);
    int finished = 0, seen = 0;
    char what = 0;
    while ((finished == 0 || seen < more) && read(report[0], &what, 1) == 1) {
      if (what == 'f') ++finished;
      if (finished > 0) ++seen;
    }
    // The writer does not wait for its reports to be read, so it may have finished more frames
    // than were counted. That is why ExpectFramesFed takes finished as a least number.
    kill(child, SIGKILL);
    int status = 0;
    // Only when the child is gone is the file sure to change no more, so it is read after this.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(report[0]);
    // A child that wrote all its frames before the signal came exits by itself; its movie is
    // checked all the same, but it does not count as a kill.
    if (WIFSIGNALED(status)) ++killed;
    SCOPED_TRACE("kill " + std::to_string(kill_number) + " after " + std::to_string(more) +
                 " reports more than the first frame");
    ExpectFramesFed(ReadGifMovie(path), fed, finished);
  }
  EXPECT_GT(killed, 0) << "every writer ended before its kill";
}

}  // namespace
