// The one form of a rewrite's temporary file name, on every system:
// "." base ".rovos-tmp." the writer's process id "." six letters or digits,
// as in ".config.cfg.rovos-tmp.1234.a1B2c3". No one types the mark, so a
// clean-up that looks only at names of exactly this form never takes a
// user's own file.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kTempMark = ".rovos-tmp.";
inline constexpr std::size_t kTempRandomLength = 6;

// Whether name is exactly the form above for the file named base.
bool IsTempNameOf(std::string_view name, std::string_view base);
