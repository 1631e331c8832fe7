// An independent statement of how config.cfg's first number is read, written
// straight from the rules rather than from the shell's code, so that the
// fuzzer and the corpus test can hold the shell to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// One token: empty gives 0; else an optional sign, then decimal digits that
// fit a signed 32-bit number, or "$" and hexadecimal digits worth at most 32
// bits, read as a signed 32-bit number. None: a bad number.
std::optional<int32_t> ReferenceToken(std::string_view token);

struct ReferenceRead {
  std::optional<int32_t> value;  // none: the read fails with 106
  std::size_t token_offset = 0;  // where the token begins in the file
};

// The first number of a file: blanks and control bytes other than 26 are
// skipped, then up to 32 bytes above 32 make the token. The file ends after
// its first 64 KiB, whatever follows.
ReferenceRead ReferenceFirstNumber(std::string_view file);
