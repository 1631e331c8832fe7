// The note the window gives after Ctrl+F5 and the movie: its text, which
// names the file with its folder, and the box the host draws in full screen,
// where no title shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/window/scaled_picture.h"

// Writes "prefix NAME in FOLDER" into out: the file's name first, then its
// folder, with home shortened to ~; when it does not fit, the folder loses
// its start to "...", or goes altogether, so that the name stays whole. A
// relative path is named from folder_of_relative.
void NoteNamingFile(char* out, std::size_t size, const char* prefix, const std::string& path,
                    const char* home, const std::string& folder_of_relative);

// Where a note of length characters goes in a target of width x height with
// the picture at `at`: in the border below the picture where it fits, else
// a small box over the picture's top; cut to the target's width.
ChangedRect PlaceNoteBox(int width, int height, const PicturePlacement& at, std::size_t length);

// Draws text in the 8x8 font, white on black, into box of the target.
void DrawNoteBox(const PixelTarget& target, const ChangedRect& box, const char* text,
                 uint32_t white, uint32_t black);
