// The one loop that writes everything it is given.
#pragma once

#include <cstddef>
#include <string_view>

// Writes all of bytes to fd, on after an interruption or a short write, and
// returns how many were written: fewer than all when a write failed, errno
// saying why, or took no byte at all, errno then 0 (as a full disk may).
// Safe in a signal handler. A caller with nothing to do about a failure says
// so by casting the result to void.
[[nodiscard]] std::size_t WriteAll(int fd, std::string_view bytes);
