// Real-mode far addresses for the data the shell hands to the mouse driver.
// A segment and offset name a byte of a pretend one-megabyte address space;
// each block of our memory that is given an address gets 64 KiB of it, so
// a segment and offset lead back to the very bytes they were made from.
#pragma once

#include <cstddef>
#include <cstdint>

uint16_t Seg(const void* data);
uint16_t Ofs(const void* data);
// The memory a far address names, or nullptr when no block lies there;
// bytes must lie within the same block.
const void* FarPointer(uint16_t segment, uint16_t offset, std::size_t bytes);
