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
