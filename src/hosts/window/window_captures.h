// What the window's keys save, for every window host: Ctrl+F5's numbered
// picture and Ctrl+Shift+F5's movie in the pictures folder, each told on
// stderr when it fails and in the window's title for a few seconds, since a
// program started from a menu has no terminal to tell it on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/window/gif_recorder.h"
#include "hosts/window/numbered_files.h"

inline constexpr char kWindowTitle[] = "R.O.V. OS BETA1";
inline constexpr char kTitleSeparator[] = " - ";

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
  // so, and the shell goes on. A movie without a frame is no movie: its
  // claimed name goes again. Every end of the program stops it too.
  const char* StopMovie(uint64_t now);
  // Ctrl+F6: the note that the recording was marked, as text.
  const char* MarkNote(const char* text, uint64_t now);
  // The plain title again once a note has been shown long enough.
  const char* EndNoteWhenDue(uint64_t now);

  GifRecorder& movie() { return movie_; }
  // The note as the title shows it, while note_until() is not 0.
  const char* note() const { return note_; }
  // The note without the program's name, for a box in full screen.
  const char* NoteText() const;
  // When the note in the title ends; 0 when there is none.
  uint64_t note_until() const { return note_until_; }

 private:
  const char* Note(uint64_t now);
  // "R.O.V. OS BETA1 - what NAME in FOLDER" into out, the folder shortened
  // to fit.
  static void NoteFile(char* out, std::size_t size, const char* what, const char* path);
  static void StopMovieAtEnd(std::optional<int> exit_code);

  char note_[128] = "";
  uint64_t note_until_ = 0;
  GifRecorder movie_;
  std::string movie_path_;
  char movie_title_[128] = "";
};
