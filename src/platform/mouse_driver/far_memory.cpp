#include "platform/mouse_driver/far_memory.h"

#include <cstdlib>

namespace {

constexpr uint32_t kBlockBytes = 0x10000;
constexpr uint32_t kFirstBlock = 0x10000;  // above the interrupt table and DOS
constexpr int kMaxBlocks = 9;              // up to the end of conventional memory

struct Block {
  const unsigned char* start;
  uint32_t linear;
};

Block blocks[kMaxBlocks];
int block_count = 0;

uint32_t LinearAddress(const void* data) {
  const auto* byte = static_cast<const unsigned char*>(data);
  for (int i = 0; i < block_count; ++i)
    if (byte >= blocks[i].start && byte < blocks[i].start + kBlockBytes)
      return blocks[i].linear + static_cast<uint32_t>(byte - blocks[i].start);
  // Handing out more far addresses than conventional memory holds is a fault of the program.
  if (block_count == kMaxBlocks) std::abort();
  blocks[block_count] = {byte, kFirstBlock + kBlockBytes * block_count};
  return blocks[block_count++].linear;
}

}  // namespace

// Segment and offset come normalised: the offset is below 16.
uint16_t Seg(const void* data) {
  return static_cast<uint16_t>(LinearAddress(data) >> 4);
}
uint16_t Ofs(const void* data) {
  return static_cast<uint16_t>(LinearAddress(data) & 0xF);
}

const void* FarPointer(uint16_t segment, uint16_t offset, std::size_t bytes) {
  const uint32_t linear = (uint32_t{segment} << 4) + offset;
  for (int i = 0; i < block_count; ++i) {
    const uint32_t start = blocks[i].linear;
    if (linear >= start && linear + bytes <= start + kBlockBytes)
      return blocks[i].start + (linear - start);
  }
  return nullptr;
}
