// The names of the window's screenshots and movies: rovos-0001.png,
// rovos-0002.gif, ... one numbering for both, so that they sort in the order
// they were taken.
#pragma once

#include <string>

// Creates the first rovos-NNNN.<extension> in folder (made when missing; ""
// is the current directory) whose number no screenshot or movie has yet;
// creating it claims the number, even against another program. Writes its
// path and returns the number; 0 with errno set when none can be made
// (EEXIST: all 9999 are taken). The path is whole, however long the
// folder's: one the system cannot open is refused by it, never cut.
int ClaimNumberedFile(const std::string& folder, const char* extension, std::string& path);
