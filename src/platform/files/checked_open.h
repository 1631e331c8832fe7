// Opening a file the user named, never waiting on it: a pipe with no other
// end would keep a plain open or read waiting for ever, and a folder or a
// socket is no file to write. Only a regular file or a character device
// (/dev/null, /dev/full) is taken; the name itself is never followed
// through a symbolic link.
#pragma once

#include <cstddef>
#include <string>

// Opens path to be written: a new file is made, an existing regular file
// emptied when replace is set. -1 with errno otherwise: EEXIST for an
// existing regular file and no replace, ELOOP for a link, EISDIR for a
// folder, ENXIO for a pipe, socket or block device.
int OpenOutputFile(const char* path, bool replace);
// Opens path to be read, without blocking, and so it stays; -1 with errno
// as above (a link is followed here, as the shell follows it).
int OpenInputFile(const char* path);
// Reads at most limit bytes of the file fd into bytes; false with errno set.
bool ReadAtMost(int fd, std::size_t limit, std::string& bytes);
// Why such an open failed, for a message: the system's text, or what the
// refusal means.
std::string OpenProblem(int error);
