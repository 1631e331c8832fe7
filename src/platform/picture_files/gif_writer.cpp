/*
 * Writes a looping 16-colour movie through giflib, one row at a time. Open puts out the screen,
 * palette and loop block, AddFrame adds a delay and the changed rectangle for each picture, and
 * Close ends the file. shown_ keeps the last picture written, for the next to be compared with. A
 * failure sets failed_, after which AddFrame refuses and Close returns false.
 */
#include "platform/picture_files/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/checked_open.h"
#include "platform/graphics/display.h"
#include "platform/picture_files/changed_box.h"

// Acts only on a movie that Close has not ended, as Close sets file_ to null. A failure here is
// not reported.
GifWriter::~GifWriter() {
  if (file_ != nullptr) {
    int ignored;
    EGifCloseFile(file_, &ignored);
  }
}

// Keeps the first message only. errno is read before anything else, since building the string
// could change it.
bool GifWriter::Fail(const char* what, int code) {
  // A full disk is told as the system tells it.
  const int system_error = errno;
  const bool by_system = (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL ||
                          code == E_GIF_ERR_CLOSE_FAILED) &&
                         system_error != 0;
  if (!failed_)
    error_ =
        std::string(what) + ": " + (by_system ? std::strerror(system_error) : GifErrorString(code));
  failed_ = true;
  return false;
}

bool GifWriter::Open(const std::string& path, int width, int height, int scale) {
  width_ = width;
  height_ = height;
  scale_ = std::max(scale, 1);
  // Opened here rather than by giflib, which would make the file private.
  // Never through a link, never waiting on a pipe.
  const int fd = OpenOutputFile(path.c_str(), true);
  if (fd < 0) {
    error_ = std::string("cannot create the file: ") + OpenProblem(errno);
    failed_ = true;
    return false;
  }
  int code = 0;
  // giflib owns the descriptor only once this succeeds; until then it is ours to close.
  file_ = EGifOpenFileHandle(fd, &code);
  if (file_ == nullptr) {
    close(fd);
    return Fail("cannot create the file", code);
  }
  // Must come before the screen, as the version is written along with it.
  EGifSetGifVersion(file_, true);

  GifColorType colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<GifByteType>(Palette[i] >> 16),
                  static_cast<GifByteType>(Palette[i] >> 8), static_cast<GifByteType>(Palette[i])};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  const int result = EGifPutScreenDesc(file_, width_ * scale_, height_ * scale_, 4, 0, map);
  // giflib has made its own copy by now.
  GifFreeMapObject(map);
  if (result == GIF_ERROR) return Fail("cannot write the screen", file_->Error);

  // The application block that makes viewers loop the movie for ever.
  static const GifByteType kApplication[] = "NETSCAPE2.0";
  static const GifByteType kLoopForEver[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, 11, kApplication) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, 3, kLoopForEver) == GIF_ERROR ||
      EGifPutExtensionTrailer(file_) == GIF_ERROR)
    return Fail("cannot write the loop", file_->Error);
  shown_.assign(static_cast<std::size_t>(width_) * height_, 0);
  has_shown_ = false;
  return true;
}

bool GifWriter::AddFrame(const uint8_t* indices, int hundredths) {
  if (file_ == nullptr || failed_) return false;
  ChangedBox box{0, 0, width_ - 1, height_ - 1};
  // A frame equal to the one before still needs a pixel to carry its delay.
  if (has_shown_ && !FindChangedBox(shown_.data(), indices, width_, height_, box))
    box = {0, 0, 0, 0};

  GraphicsControlBlock control{};
  // The picture stays in place, since the next frame brings only its changed rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = std::clamp(hundredths, 0, 65535);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR)
    return Fail("cannot write a frame's delay", file_->Error);

  const int left = box.left * scale_, top = box.top * scale_;
  // Both edges belong to the box: with left 10, right 19 and scale 2, the frame starts at 20 and
  // is 20 wide.
  const int width = (box.right - box.left + 1) * scale_;
  const int height = (box.bottom - box.top + 1) * scale_;
  if (EGifPutImageDesc(file_, left, top, width, height, false, nullptr) == GIF_ERROR)
    return Fail("cannot write a frame", file_->Error);
  std::vector<GifPixelType> row(width);
  for (int y = top; y < top + height; ++y) {
    // y counts enlarged rows from the picture's top: at scale 2, rows 20 and 21 both read picture
    // row 10.
    const uint8_t* source = indices + (y / scale_) * width_;
    for (int x = 0; x < width; ++x) row[x] = source[(left + x) / scale_] & 0x0F;
    if (EGifPutLine(file_, row.data(), width) == GIF_ERROR)
      return Fail("cannot write a frame", file_->Error);
  }
  // Copied only once every row is written, so the next comparison is with a picture the file
  // holds.
  std::copy(indices, indices + shown_.size(), shown_.begin());
  has_shown_ = true;
  ++frames_;
  return true;
}

bool GifWriter::Close() {
  if (file_ == nullptr) return false;
  int code = 0;
  const int result = EGifCloseFile(file_, &code);
  file_ = nullptr;
  if (result == GIF_ERROR) Fail("cannot finish the file", code);
  return !failed_;
}
