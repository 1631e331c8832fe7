// The names of the window's screenshots and movies: rovos-0001.png,
// rovos-0002.gif, ... one numbering for both, so that they sort in the order
// they were taken.
#pragma once

#include <cstddef>

// Creates the first rovos-NNNN.<extension> in the current directory whose
// number no screenshot or movie has yet; creating it claims the number, even
// against another program. Writes the name to name and returns the number;
// 0 with errno set when none can be made (EEXIST: all 9999 are taken).
int ClaimNumberedFile(const char* extension, char* name, std::size_t size);
