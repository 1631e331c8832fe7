// The CRC-32 that seals LITT.CHR: the usual one, reflected polynomial
// 0xEDB88320, initial value and final xor 0xFFFFFFFF. The font's loader, its
// generator and the tests that damage the file all use this one.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// The check value every CRC-32 gives for "123456789".
inline constexpr std::uint8_t kCrc32CheckInput[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
static_assert(Crc32(kCrc32CheckInput, sizeof kCrc32CheckInput) == 0xCBF43926u);
