/*
 * Feeds small palette pictures to GifWriter and GifEncoder and checks the files by decoding them
 * again, so the tests depend on what a viewer would show and not on the exact bytes. The fixture
 * makes a temporary folder, a test writes and closes a movie at path, and only then may Read()
 * decode it into gif, which the other helpers inspect. Boxes and canvas positions are in pixels of
 * the file, so they are multiplied when a movie is opened with a scale.
 */
#include "platform/picture_files/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gif_movie.h"
#include "platform/graphics/display.h"
#include "platform/picture_files/gif_encoder.h"

namespace {

namespace fs = std::filesystem;

// A GIF written by the writer, read back by giflib.
class GifFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "rovos-gif-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    path = (fs::path(folder) / "movie.gif").string();
  }
  void TearDown() override {
    // gif is still null when a test never called Read() or the file did not open, and there is
    // then nothing to close.
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
    fs::remove_all(folder);
  }

  void Read() {
    int error = 0;
    gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  }

  // The delay is not part of the image itself but of the graphics control extension stored with
  // the frame, and it counts hundredths of a second.
  int Delay(int frame) const {
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, frame, &control);
    return control.DelayTime;
  }

  // The viewer's canvas after the frames up to and including last.
  std::vector<int> Canvas(int last) const {
    // No palette index is -1, so a pixel that no frame has covered can't pass for a colour when
    // the canvas is compared.
    std::vector<int> canvas(gif->SWidth * gif->SHeight, -1);
    for (int f = 0; f <= last; ++f) {
      // Each box is painted over what the earlier frames left, which is how an unchanged area
      // survives. Transparency and disposal are not looked at: every pixel of a box overwrites the
      // canvas.
      const SavedImage& image = gif->SavedImages[f];
      const GifImageDesc& d = image.ImageDesc;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
          canvas[(d.Top + y) * gif->SWidth + d.Left + x] = image.RasterBits[y * d.Width + x];
    }
    return canvas;
  }

  // The 16 colours of the display, in the one palette of the file.
  void ExpectThePalette() const {
    ASSERT_NE(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->SColorMap->ColorCount, 16);
    for (int i = 0; i < 16; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      // The three bytes are packed as 0xRRGGBB, the form in which Palette holds a colour.
      EXPECT_EQ(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue, Palette[i]) << i;
    }
  }

  // The application block that makes viewers loop the movie for ever.
  bool LoopsForEver() const {
    const SavedImage& image = gif->SavedImages[0];
    // The name and its data are neighbouring blocks, so the loop ends one short of the last block
    // to keep i + 1 in range. With no block or a single one it does not run at all.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
      const ExtensionBlock& name = image.ExtensionBlocks[i];
      const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
      // In the data, byte 0 is the sub-block's number, 1, and the next two are the repeat count,
      // low byte first. A count of 0 means without end.
      if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(name.Bytes), 11) == "NETSCAPE2.0" &&
          data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
        return true;
    }
    return false;
  }

  std::string folder, path;
  GifFileType* gif = nullptr;
};

constexpr int kWidth = 8, kHeight = 6;

// A picture is one palette index per byte, row after row, so pixel (x, y) is at y * kWidth + x.
std::vector<uint8_t> Filled(uint8_t colour) {
  return std::vector<uint8_t>(kWidth * kHeight, colour);
}

TEST_F(GifFile, StoresTheFirstFrameWholeAndThenOnlyWhatChanged) {
  std::vector<uint8_t> first = Filled(3), second = Filled(3);
  // The two pixels differ in both column and row, so the changed box has to stretch over both and
  // takes in pixels that stayed 3.
  second[2 * kWidth + 5] = 12;  // (5, 2)
  second[4 * kWidth + 1] = 15;  // (1, 4)
  GifWriter writer;
  ASSERT_TRUE(writer.Open(path, kWidth, kHeight, 2)) << writer.error();
  ASSERT_TRUE(writer.AddFrame(first.data(), 50));
  ASSERT_TRUE(writer.AddFrame(second.data(), 7));
  ASSERT_TRUE(writer.AddFrame(second.data(), 120));  // nothing changed
  ASSERT_TRUE(writer.Close()) << writer.error();
  Read();

  EXPECT_EQ(gif->SWidth, kWidth * 2);
  EXPECT_EQ(gif->SHeight, kHeight * 2);
  ExpectThePalette();
  ASSERT_EQ(gif->ImageCount, 3);
  EXPECT_EQ(Delay(0), 50);
  EXPECT_EQ(Delay(1), 7);
  EXPECT_EQ(Delay(2), 120);

  const GifImageDesc& whole = gif->SavedImages[0].ImageDesc;
  EXPECT_EQ((std::vector<int>{whole.Left, whole.Top, whole.Width, whole.Height}),
            (std::vector<int>{0, 0, 16, 12}));
  // The box around (1, 2) to (5, 4), doubled.
  const GifImageDesc& changed = gif->SavedImages[1].ImageDesc;
  // Columns 1 to 5 and rows 2 to 4 make a box of 5 by 3 at (1, 2). At scale 2 that is 10 by 6 at
  // (2, 4).
  EXPECT_EQ((std::vector<int>{changed.Left, changed.Top, changed.Width, changed.Height}),
            (std::vector<int>{2, 4, 10, 6}));
  const GifImageDesc& same = gif->SavedImages[2].ImageDesc;
  // An image can't be empty, yet the delay of 120 needs a frame to carry it. Only the size is
  // checked, so the writer is free to choose where the pixel lies.
  EXPECT_EQ((std::vector<int>{same.Width, same.Height}), (std::vector<int>{2, 2}))
      << "an unchanged frame carries one picture pixel";

  // Halving the coordinates maps each 2x2 block to its source pixel: canvas (11, 5) must equal
  // second at (5, 2), which is 12.
  const std::vector<int> canvas = Canvas(2);
  for (int y = 0; y < kHeight * 2; ++y)
    for (int x = 0; x < kWidth * 2; ++x)
      EXPECT_EQ(canvas[y * kWidth * 2 + x], second[(y / 2) * kWidth + x / 2])
          << "(" << x << ", " << y << ")";
}

TEST_F(GifFile, LoopsForEver) {
  GifWriter writer;
  ASSERT_TRUE(writer.Open(path, kWidth, kHeight));
  // The temporary vector lives until the end of the whole statement, so its data() stays valid
  // during the call.
  ASSERT_TRUE(writer.AddFrame(Filled(1).data(), 10));
  ASSERT_TRUE(writer.Close());
  Read();
  EXPECT_TRUE(LoopsForEver());
}

TEST_F(GifFile, ACreatedFileIsReadableByOthersAndAMissingFolderFails) {
  GifWriter writer;
  ASSERT_TRUE(writer.Open(path, kWidth, kHeight));
  ASSERT_TRUE(writer.AddFrame(Filled(1).data(), 10));
  ASSERT_TRUE(writer.Close());
  // This looks at the mode bits of the finished file, so the umask the test runs under has a say
  // in it.
  EXPECT_NE(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);

  GifWriter nowhere;
  // The parent folder "no" does not exist, so the file can't be created whatever rights the user
  // has.
  EXPECT_FALSE(nowhere.Open((fs::path(folder) / "no" / "such.gif").string(), kWidth, kHeight));
  EXPECT_NE(nowhere.error().find("cannot create"), std::string::npos) << nowhere.error();
}

// The frames of each image in a GIF: left, top, width and height.
std::vector<std::vector<int>> FrameBoxes(const std::string& path) {
  // Uses a handle of its own and not the fixture's gif, so one test can list the boxes of two
  // files.
  std::vector<std::vector<int>> boxes;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) return boxes;
  for (int f = 0; f < gif->ImageCount; ++f) {
    const GifImageDesc& d = gif->SavedImages[f].ImageDesc;
    boxes.push_back({d.Left, d.Top, d.Width, d.Height});
  }
  DGifCloseFile(gif, &code);
  return boxes;
}

// The movie GifWriter and GifEncoder are both fed: 640x480 pictures that
// take the coder through all its cases, and their delays.
struct Fed {
  // The two vectors run in step: delays[i] belongs to pictures[i].
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<int> delays;
};

Fed WholeScreenMovie() {
  constexpr int kW = kScreenWidth, kH = kScreenHeight;
  Fed fed;
  // Noise fills the code table again and again, at every width of code.
  std::vector<uint8_t> picture(std::size_t(kW) * kH);
  // The fixed seed gives the same noise on each run. Taking the remainder directly avoids the
  // standard distributions, whose results differ between libraries.
  std::mt19937 random(14);
  for (uint8_t& pixel : picture) pixel = uint8_t(random() % 16);
  // push_back copies, so the one buffer can be altered step by step while each stored picture
  // stays as it was.
  fed.pictures.push_back(picture);
  // A bar of one colour: the long runs, each code made of the one before.
  for (int y = 100; y < 300; ++y)
    for (int x = 0; x < 400; ++x) picture[y * kW + x] = 9;
  fed.pictures.push_back(picture);
  fed.pictures.push_back(picture);  // nothing changed
  // Flipping the lowest bit always changes the pixel and keeps it within 0 to 15.
  picture[kW * kH - 1] ^= 1;        // the last pixel alone
  fed.pictures.push_back(picture);
  picture.assign(picture.size(), 15);
  fed.pictures.push_back(picture);
  // The last delay is above 65535, the most a GIF's 16-bit field can hold, to reach the limit.
  fed.delays = {3, 250, 2, 1, 70000};
  return fed;
}

TEST_F(GifFile, TheEncoderWithoutGiflibMakesTheFramesFedInAndTheWritersBoxes) {
  const Fed fed = WholeScreenMovie();
  GifEncoder encoder;
  encoder.Begin(kScreenWidth, kScreenHeight);
  for (std::size_t i = 0; i < fed.pictures.size(); ++i)
    encoder.AddFrame(fed.pictures[i].data(), fed.delays[i]);
  encoder.Finish();
  EXPECT_EQ(encoder.frames(), int(fed.pictures.size()));
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before it is read.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(encoder.bytes().data()),
             std::streamsize(encoder.bytes().size()));

  const GifMovie movie = ReadGifMovie(path);
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ((std::vector<int>{movie.width, movie.height}),
            (std::vector<int>{kScreenWidth, kScreenHeight}));
  // The first four delays come back as they were, and 70000 is cut to 65535 without wrapping round
  // to 4464.
  EXPECT_EQ(movie.delays, (std::vector<int>{3, 250, 2, 1, 65535}));
  ASSERT_EQ(movie.pictures.size(), fed.pictures.size());
  for (std::size_t i = 0; i < fed.pictures.size(); ++i)
    EXPECT_TRUE(movie.pictures[i] == fed.pictures[i]) << "frame " << i;

  // The same boxes as giflib's writer stores, the same palette and loop.
  const std::string written = path + "-writer.gif";
  GifWriter writer;
  // No scale is given: the boxes can match the encoder's only if the default does not enlarge.
  ASSERT_TRUE(writer.Open(written, kScreenWidth, kScreenHeight));
  for (std::size_t i = 0; i < fed.pictures.size(); ++i)
    ASSERT_TRUE(writer.AddFrame(fed.pictures[i].data(), fed.delays[i]));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(FrameBoxes(path), FrameBoxes(written));
  // path still names the encoder's file, so the palette and loop checks that follow are on its
  // output and not on the writer's.
  Read();
  ExpectThePalette();
  EXPECT_TRUE(LoopsForEver());
}

}  // namespace
