#include "picture_files/gif_encoder.h"

#include <algorithm>

#include "picture_files/changed_box.h"
#include "platform/graphics/display.h"

namespace {

// Sixteen colours: four bits a pixel, so the codes start at five bits.
constexpr int kColourBits = 4;
constexpr int kColours = 1 << kColourBits;
constexpr int kClearCode = kColours;
constexpr int kEndCode = kColours + 1;
constexpr int kFirstFreeCode = kColours + 2;
constexpr int kLongestCodeBits = 12;
// The table is started afresh before it would hold this code, as giflib's
// writer does: our movies are byte for byte the files it made.
constexpr int kLastCode = (1 << kLongestCodeBits) - 1;
constexpr std::size_t kLongestSubBlock = 255;

constexpr uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9, kApplication = 0xFF;
// A global table of 16 colours, 4 bits of colour resolution.
constexpr uint8_t kScreenFlags = 0x80 | (kColourBits - 1) << 4 | (kColourBits - 1);
// Each frame is left in place for the next to be drawn over.
constexpr uint8_t kDoNotDispose = 1 << 2;
// No colour is transparent; the unused index is the one giflib wrote then.
constexpr uint8_t kNoTransparentIndex = 0xFF;
constexpr int kLongestDelay = 65535;

// Coded bytes go to the sink in pieces of this size: a frame of any size
// costs no more memory.
constexpr std::size_t kPieceBytes = 64 * 1024;

}  // namespace

void GifEncoder::Byte(uint8_t value) {
  out_.push_back(value);
  if (out_.size() >= kPieceBytes) Flush();
}

void GifEncoder::Word(int value) {
  Byte(static_cast<uint8_t>(value));
  Byte(static_cast<uint8_t>(value >> 8));
}

// Once the sink has refused bytes, nothing more goes to it: what it holds
// still ends with a trailer.
bool GifEncoder::Flush() {
  if (!failed_ && !out_.empty()) {
    if (sink_->Append(out_.data(), out_.size())) {
      kept_ += out_.size();
    } else {
      failed_ = true;
    }
  }
  out_.clear();
  return !failed_;
}

bool GifEncoder::Begin(ByteSink& sink, int width, int height, int scale) {
  sink_ = &sink;
  width_ = width;
  height_ = height;
  scale_ = std::max(scale, 1);
  shown_.assign(static_cast<std::size_t>(width) * height, 0);
  has_shown_ = false;
  frames_ = 0;
  failed_ = false;
  out_.clear();
  out_.reserve(kPieceBytes);
  kept_ = 0;
  follows_.assign(std::size_t{kLastCode + 1} * kColours, 0);

  for (const char c : {'G', 'I', 'F', '8', '9', 'a'}) Byte(static_cast<uint8_t>(c));
  Word(width * scale_);
  Word(height * scale_);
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
  Byte(kTrailer);
  if (!Flush()) return false;
  trailer_at_ = kept_ - 1;
  return true;
}

bool GifEncoder::AddFrame(const uint8_t* indices, int hundredths) {
  if (sink_ == nullptr || failed_) return false;
  Rect box = RectOf(0, 0, width_ - 1, height_ - 1);
  // A frame equal to the one before still needs a pixel to carry its delay.
  if (has_shown_ && !FindChangedBox(shown_.data(), indices, width_, height_, box))
    box = {0, 0, 0, 0};

  // The frame's first byte, kExtension, is the one that later replaces the
  // trailer before it; the rest follows that trailer.
  Byte(kGraphicControl);
  Byte(4);
  Byte(kDoNotDispose);
  Word(std::clamp(hundredths, 0, kLongestDelay));
  Byte(kNoTransparentIndex);
  Byte(0);

  const int width = box.x2 - box.x1 + 1, height = box.y2 - box.y1 + 1;
  Byte(kImage);
  Word(box.x1 * scale_);
  Word(box.y1 * scale_);
  Word(width * scale_);
  Word(height * scale_);
  Byte(0);  // no colour table of its own, not interlaced
  Compress(indices, box.x1, box.y1, width, height);
  Byte(kTrailer);
  if (!Flush()) return false;
  if (!sink_->Overwrite(trailer_at_, kExtension)) {
    failed_ = true;
    return false;
  }
  trailer_at_ = kept_ - 1;

  std::copy(indices, indices + shown_.size(), shown_.begin());
  has_shown_ = true;
  ++frames_;
  return true;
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
    block_[block_size_++] = static_cast<uint8_t>(bits_);
    bits_ >>= 8;
    bit_count_ -= 8;
    if (block_size_ == kLongestSubBlock) {
      Byte(static_cast<uint8_t>(kLongestSubBlock));
      for (const uint8_t b : block_) Byte(b);
      block_size_ = 0;
    }
  }
  // The reader widens its codes once the table has outgrown them; it sees
  // each new code one code later than it is made here.
  if (next_code_ >= 1 << code_bits_ && code_bits_ < kLongestCodeBits) ++code_bits_;
}

void GifEncoder::EndData() {
  if (bit_count_ > 0) block_[block_size_++] = static_cast<uint8_t>(bits_);
  bits_ = 0;
  bit_count_ = 0;
  if (block_size_ > 0) {
    Byte(static_cast<uint8_t>(block_size_));
    for (std::size_t i = 0; i < block_size_; ++i) Byte(block_[i]);
  }
  block_size_ = 0;
  Byte(0);  // the end of the image's data
}

// The box's rows as the viewer shows them: each row and each pixel of the
// picture scale times, coded as they are read, with no enlarged copy made.
void GifEncoder::Compress(const uint8_t* indices, int left, int top, int width, int height) {
  Byte(kColourBits);
  ResetCodes();
  Code(kClearCode);
  int current = -1;
  for (int y = top * scale_; y < (top + height) * scale_; ++y) {
    const uint8_t* row = indices + static_cast<std::size_t>(y / scale_) * width_;
    for (int x = left; x < left + width; ++x) {
      const int colour = row[x] & (kColours - 1);
      for (int repeat = 0; repeat < scale_; ++repeat) {
        if (current < 0) {
          current = colour;
          continue;
        }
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
  }
  Code(current);
  Code(kEndCode);
  EndData();
}
