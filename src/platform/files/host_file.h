// A file of the host opened by its UTF-8 name, as a stream or as a
// descriptor for read, write and close; on Windows through the wide calls,
// so that a name of any script and a long path are found
// (host_file_windows.cpp). No descriptor is inherited by another program.
#pragma once

#include <cstdio>

std::FILE* OpenHostFile(const char* path, const char* mode);

enum class HostOpen {
  kRead,
  kReadWithoutWaiting,  // a pipe with no writer does not keep the open waiting
  kAppend,              // made when missing
  kReplace,             // made when missing, emptied when there
  kCreateNew,           // fails when the name is taken
};
// A descriptor, or -1 with errno set.
int OpenHostDescriptor(const char* path, HostOpen how);
// Removes the file; what cannot be removed stays, with nothing reported.
void RemoveHostFile(const char* path);
