#include "platform/picture_files/gif_encoder.h"

#include <algorithm>

#include "platform/graphics/display.h"
#include "platform/picture_files/changed_box.h"

namespace {

// Sixteen colours: four bits a pixel, so the codes start at five bits.
constexpr int kColourBits = 4;
constexpr int kColours = 1 << kColourBits;
constexpr int kClearCode = kColours;
constexpr int kEndCode = kColours + 1;
constexpr int kFirstFreeCode = kColours + 2;
constexpr int kLongestCodeBits = 12;
// The table is started afresh before it would hold this code, as giflib does.
constexpr int kLastCode = (1 << kLongestCodeBits) - 1;
constexpr std::size_t kLongestSubBlock = 255;

constexpr uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9, kApplication = 0xFF;
// A global table of 16 colours, 4 bits of colour resolution.
constexpr uint8_t kScreenFlags = 0x80 | (kColourBits - 1) << 4 | (kColourBits - 1);
// Each frame is left in place for the next to be drawn over.
constexpr uint8_t kDoNotDispose = 1 << 2;
constexpr int kLongestDelay = 65535;

}  // namespace

void GifEncoder::Word(int value) {
  Byte(static_cast<uint8_t>(value));
  Byte(static_cast<uint8_t>(value >> 8));
}

void GifEncoder::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  bytes_.clear();
  shown_.assign(static_cast<std::size_t>(width) * height, 0);
  has_shown_ = false;
  frames_ = 0;
  follows_.assign(std::size_t{kLastCode + 1} * kColours, 0);

  for (const char c : {'G', 'I', 'F', '8', '9', 'a'}) Byte(static_cast<uint8_t>(c));
  Word(width);
  Word(height);
  Byte(kScreenFlags);
  Byte(0);  // the background colour
  Byte(0);  // square pixels
  for (int i = 0; i < kColours; ++i) {
    Byte(static_cast<uint8_t>(Palette[i] >> 16));
    Byte(static_cast<uint8_t>(Palette[i] >> 8));
    Byte(static_cast<uint8_t>(Palette[i]));
  }
  // The application block that makes viewers loop the movie for ever.
  Byte(kExtension);
  Byte(kApplication);
  Byte(11);
  for (const char c : {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'})
    Byte(static_cast<uint8_t>(c));
  constexpr uint8_t kLoopForEver[] = {3, 1, 0, 0, 0};
  for (const uint8_t b : kLoopForEver) Byte(b);
}

void GifEncoder::AddFrame(const uint8_t* indices, int hundredths) {
  ChangedBox box{0, 0, width_ - 1, height_ - 1};
  // A frame equal to the one before still needs a pixel to carry its delay.
  if (has_shown_ && !FindChangedBox(shown_.data(), indices, width_, height_, box))
    box = {0, 0, 0, 0};

  Byte(kExtension);
  Byte(kGraphicControl);
  Byte(4);
  Byte(kDoNotDispose);
  Word(std::clamp(hundredths, 0, kLongestDelay));
  Byte(0);  // no transparent colour
  Byte(0);

  const int width = box.right - box.left + 1, height = box.bottom - box.top + 1;
  Byte(kImage);
  Word(box.left);
  Word(box.top);
  Word(width);
  Word(height);
  Byte(0);  // no colour table of its own, not interlaced
  Compress(indices, box.left, box.top, width, height);

  std::copy(indices, indices + shown_.size(), shown_.begin());
  has_shown_ = true;
  ++frames_;
}

void GifEncoder::Finish() {
  Byte(kTrailer);
}

void GifEncoder::ResetCodes() {
  std::fill(follows_.begin(), follows_.end(), 0);
  next_code_ = kFirstFreeCode;
  code_bits_ = kColourBits + 1;
}

// Codes go out low bit first, in sub-blocks of up to 255 bytes, each after
// its length.
void GifEncoder::Code(int code) {
  bits_ |= static_cast<uint32_t>(code) << bit_count_;
  bit_count_ += code_bits_;
  while (bit_count_ >= 8) {
    Byte(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bit_count_ -= 8;
    if (bytes_.size() - block_start_ - 1 == kLongestSubBlock) {
      bytes_[block_start_] = kLongestSubBlock;
      block_start_ = bytes_.size();
      Byte(0);
    }
  }
  // The reader widens its codes once the table has outgrown them; it sees
  // each new code one code later than it is made here.
  if (next_code_ >= 1 << code_bits_ && code_bits_ < kLongestCodeBits) ++code_bits_;
}

void GifEncoder::FlushBits() {
  if (bit_count_ > 0) Byte(static_cast<uint8_t>(bits_));
  bits_ = 0;
  bit_count_ = 0;
  const std::size_t length = bytes_.size() - block_start_ - 1;
  if (length == 0) {
    bytes_.pop_back();
  } else {
    bytes_[block_start_] = static_cast<uint8_t>(length);
  }
  Byte(0);  // the end of the image's data
}

void GifEncoder::Compress(const uint8_t* indices, int left, int top, int width, int height) {
  Byte(kColourBits);
  block_start_ = bytes_.size();
  Byte(0);
  ResetCodes();
  Code(kClearCode);
  const uint8_t* row = indices + static_cast<std::size_t>(top) * width_ + left;
  int current = row[0] & (kColours - 1);
  for (int y = 0; y < height; ++y, row += width_) {
    for (int x = y == 0 ? 1 : 0; x < width; ++x) {
      const int colour = row[x] & (kColours - 1);
      uint16_t& longer = follows_[static_cast<std::size_t>(current) * kColours + colour];
      if (longer != 0) {
        current = longer;
        continue;
      }
      Code(current);
      if (next_code_ >= kLastCode) {
        Code(kClearCode);
        ResetCodes();
      } else {
        longer = static_cast<uint16_t>(next_code_++);
      }
      current = colour;
    }
  }
  Code(current);
  Code(kEndCode);
  FlushBits();
}
