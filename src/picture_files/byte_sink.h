// Where a movie's bytes go as they are made: a file, or memory for the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Adds size bytes at the end; false when they could not all be kept.
  virtual bool Append(const uint8_t* bytes, std::size_t size) = 0;
  // Puts one byte in place of the one kept at offset from the start.
  virtual bool Overwrite(std::size_t offset, uint8_t byte) = 0;
};

// The bytes kept in memory, whole.
class MemorySink final : public ByteSink {
 public:
  bool Append(const uint8_t* bytes, std::size_t size) override {
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
  }
  bool Overwrite(std::size_t offset, uint8_t byte) override {
    bytes_.at(offset) = byte;
    return true;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
