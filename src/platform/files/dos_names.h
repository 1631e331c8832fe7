// DOS finds a file whatever the case of its name; a case-sensitive file
// system does not. The files the shell names (config.cfg, LITT.CHR) are
// looked up in the current directory the DOS way: the exact name first,
// then any name that differs from it only in case.
#pragma once

#include <cstddef>

inline constexpr std::size_t kDosNameMax = 256;

// True when a file of that name exists; out receives its name as stored.
// A name of kDosNameMax bytes or more is never found.
bool FindDosName(const char* name, char* out);
// The name to create or rewrite: the existing file's, else name itself;
// empty, so that no file is written, for a name too long to hold.
void DosNameForWriting(const char* name, char* out);
