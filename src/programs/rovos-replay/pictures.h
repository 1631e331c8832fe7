// The pictures a script's shot lines save. A script may come from a
// stranger, so a shot writes only a picture, and only into the folder the
// tool runs in: a plain file name ending in .png, never a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// At most this many pictures a run: the window numbers its screenshots up
// to 9999, so every recorded session still replays.
inline constexpr std::size_t kMostShots = 9999;

// What is wrong with a shot's name, or nothing: it is a plain file name of
// this folder on every system, so that a script means the same everywhere
// (no / or \, no :, no .., no control character, no Windows device
// such as CON or COM1), ending in .png.
std::string ShotNameProblem(std::string_view name);

// Writes the picture to a temporary file beside path, then renames it over
// path: a link of that name is replaced, never followed, and anything there
// but a regular file or a link stays, refused. False with why.
bool WritePicture(const std::string& path, const uint8_t* picture, int scale, std::string& why);
