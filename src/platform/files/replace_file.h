// A whole file written in place of another at once: through a temporary
// file beside it, of the rewrite's one name form and held by its writer
// until it has its name, so that no other writer's clean-up takes it and a
// killed writer's leftover goes with the next rewrite (rewrite_temps.h).
#pragma once

#include <functional>
#include <string>

// Writes the file at path through write(temporary name), then renames it
// over path. False, with why saying what failed, when any step did; the old
// file stays then.
bool ReplaceFileThroughTemp(const std::string& path, const std::function<bool(const char*)>& write,
                            std::string& why);

// A file written as it grows, put in place of path once it holds something
// whole, so that until then path stays as it was: a temporary file beside
// path, of the same name form and held the same way, renamed over it by
// PutOutputInPlace and still open after. A character device (/dev/null) has
// nothing to replace and is opened itself, temp left empty. -1 with errno
// as OpenOutputFile refuses a link, a pipe, a socket or a folder.
int OpenOutputBeside(const std::string& path, std::string& temp);
// Renames temp, open on fd, over path; false with errno set, temp then
// still there.
bool PutOutputInPlace(int fd, const std::string& temp, const std::string& path);
