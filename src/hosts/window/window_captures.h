// What the window's keys save, for every window host: Ctrl+F5's numbered
// picture and Ctrl+Shift+F5's movie in the pictures folder, each told on
// stderr when it fails and in the window's title for a few seconds, since a
// program started from a menu has no terminal to tell it on.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/window/gif_recorder.h"
#include "hosts/window/numbered_files.h"

inline constexpr char kWindowTitle[] = "R.O.V. OS BETA1";

class WindowCaptures {
 public:
  // Each returns the title the window shows from now on, or null when it
  // stays as it is.

  // Ctrl+F5: the picture as shown goes to rovos-0001.png, or the first number
  // not taken yet; an earlier one is never overwritten. While recording, the
  // script gets a shot line naming the picture's twin.
  const char* SavePicture(const std::string& folder, const uint8_t* picture, uint64_t now);
  // Ctrl+Shift+F5: the movie takes the screenshots' next number, and its name
  // stays in the title while it records; again, it stops.
  const char* ToggleMovie(const std::string& folder, const uint8_t* picture, uint64_t now);
  // A movie that can no longer be written stops here too: one line says
  // so, and the shell goes on.
  const char* StopMovie(uint64_t now);
  // The plain title again once a note has been shown long enough.
  const char* EndNoteWhenDue(uint64_t now);

  GifRecorder& movie() { return movie_; }
  // When the note in the title ends; 0 when there is none.
  uint64_t note_until() const { return note_until_; }

 private:
  const char* Note(uint64_t now);

  char note_[128] = "";
  uint64_t note_until_ = 0;
  GifRecorder movie_;
  char movie_path_[kNumberedPathSize] = "";
  char movie_title_[128] = "";
};
