// A file of the system opened by its UTF-8 name, as a stream or as a
// descriptor for read, write and close; on Windows through the wide calls,
// so that a name of any script and a long path are found
// (system_file_windows.cpp). No descriptor is inherited by another program.
#pragma once

#include <cstdio>

std::FILE* OpenSystemFile(const char* path, const char* mode);

enum class SystemOpen {
  kRead,
  kReadWithoutWaiting,  // a pipe with no writer does not keep the open waiting
  kAppend,              // made when missing
  kReplace,             // made when missing, emptied when there
  kCreateNew,           // fails when the name is taken
};
// A descriptor, or -1 with errno set.
int OpenSystemDescriptor(const char* path, SystemOpen how);
// Removes the file; what cannot be removed stays, with nothing reported.
void RemoveSystemFile(const char* path);

// A program's first step: a standard descriptor (0, 1, 2) that it was
// started without is opened onto the null device, so that no file the
// program opens later takes its number and is read or written as stdin or
// stdout. Windows numbers no file into a missing standard handle's place
// and gives a program from a menu none, so there it does nothing.
void TakeMissingStandardDescriptors();
