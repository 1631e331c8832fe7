/*
 * Pictures and movies are saved under claimed numbers, and the outcome is put into words for the
 * window's title. An action that ends in a note writes note_ and starts its time through Note; the
 * caller shows the returned text and keeps asking EndNoteWhenDue, which gives the lasting title
 * back. A movie under way is also reachable through a file-level pointer, so that the program's
 * end can stop it.
 */
#include "hosts/window/window_captures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hosts/window/host_note.h"
#include "picture_files/png_writer.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"
#include "script/shown_name.h"

namespace {

// A saved picture's name stays in the title this long.
constexpr uint64_t kNoteMicros = 4'000'000;

// The captures whose movie every end of the program stops: there is one window.
WindowCaptures* recording = nullptr;

}  // namespace

void WindowCaptures::NoteFile(char* out, std::size_t size, const char* what, const char* path) {
  std::error_code error;
  const std::string here = Utf8FromPath(std::filesystem::current_path(error));
  NoteNamingFile(out, size, (std::string(kWindowTitle) + kTitleSeparator + what).c_str(), path,
                 std::getenv("HOME"), error ? std::string() : here);
}

// The returned text is note_ itself, so the next note overwrites it.
const char* WindowCaptures::Note(uint64_t now) {
  note_until_ = now + kNoteMicros;
  return note_;
}

const char* WindowCaptures::MarkNote(const char* text, uint64_t now) {
  std::snprintf(note_, sizeof note_, "%s%smark %s", kWindowTitle, kTitleSeparator, text);
  return Note(now);
}

// The title and separator take 15 + 3 characters, so "R.O.V. OS BETA1 - mark 3" gives "mark 3"; a
// note no longer than that comes back whole.
const char* WindowCaptures::NoteText() const {
  const std::size_t skip = std::strlen(kWindowTitle) + std::strlen(kTitleSeparator);
  return std::strlen(note_) > skip ? note_ + skip : note_;
}

const char* WindowCaptures::SavePicture(const std::string& folder, const uint8_t* picture,
                                        uint64_t now) {
  std::string path;
  const int n = ClaimNumberedFile(folder, "png", path);
  if (n == 0 && errno == EEXIST) {
    std::fprintf(stderr, "rovos: no free name for a picture, rovos-0001.png to rovos-9999.png\n");
    std::snprintf(note_, sizeof note_, "%s - no free name for a picture", kWindowTitle);
    return Note(now);
  }
  if (n == 0 || !WriteIndexedPng(path.c_str(), picture, kScreenWidth, kScreenHeight)) {
    // Taken before the printing and removal below, which may change errno.
    const char* why = std::strerror(errno);
    std::fprintf(stderr, "rovos: cannot save %s: %s\n", ShownName(path).c_str(), why);
    NoteFile(note_, sizeof note_, "cannot save", path.c_str());
    // Only a file claimed by this call is removed; with n at 0 the path may name somebody else's.
    if (n != 0) RemoveSystemFile(path.c_str());
    return Note(now);
  }
  NoteFile(note_, sizeof note_, "saved", path.c_str());
  char twin[40];
  std::snprintf(twin, sizeof twin, "rovos-%04d-replay.png", n);
  RecordShot(twin);
  return Note(now);
}

const char* WindowCaptures::ToggleMovie(const std::string& folder, const uint8_t* picture,
                                        uint64_t now) {
  if (movie_.recording()) return StopMovie(now);
  const int n = ClaimNumberedFile(folder, "gif", movie_path_);
  if (n == 0 && errno == EEXIST) {
    std::fprintf(stderr, "rovos: no free name for a movie, rovos-0001.gif to rovos-9999.gif\n");
    std::snprintf(note_, sizeof note_, "%s - no free name for a movie", kWindowTitle);
    return Note(now);
  }
  // When the claim failed, Start is not tried and the reason is in errno; otherwise the recorder
  // holds it.
  if (n == 0 || !movie_.Start(movie_path_, picture, now)) {
    const std::string why = n == 0 ? std::strerror(errno) : movie_.error();
    std::fprintf(stderr, "rovos: cannot record %s: %s\n", ShownName(movie_path_).c_str(),
                 why.c_str());
    NoteFile(note_, sizeof note_, "cannot save", movie_path_.c_str());
    if (n != 0) RemoveSystemFile(movie_path_.c_str());
    return Note(now);
  }
  recording = this;
  AtProgramEnd(StopMovieAtEnd);
  NoteFile(movie_title_, sizeof movie_title_, "recording", movie_path_.c_str());
  // This drops an earlier note's deadline, so the movie's title does not run out.
  note_until_ = 0;
  return movie_title_;
}

const char* WindowCaptures::StopMovie(uint64_t now) {
  if (!movie_.recording()) return nullptr;
  const bool saved = movie_.Stop(now);
  if (!saved)
    std::fprintf(stderr, "rovos: the recording of %s stopped: %s\n", ShownName(movie_path_).c_str(),
                 movie_.error().c_str());
  // A movie that failed after some frames keeps its file, though its note says it cannot be saved.
  if (!saved && movie_.frames() == 0) RemoveSystemFile(movie_path_.c_str());
  NoteFile(note_, sizeof note_, saved ? "saved" : "cannot save", movie_path_.c_str());
  return Note(now);
}

void WindowCaptures::StopMovieAtEnd(std::optional<int>) {
  // The pointer stays set after a movie stops; StopMovie then finds nothing recording and returns
  // at once.
  if (recording != nullptr) recording->StopMovie(CurrentHost().NowMicros());
}

const char* WindowCaptures::EndNoteWhenDue(uint64_t now) {
  if (note_until_ == 0 || now < note_until_) return nullptr;
  // Cleared so that the title is handed back once; after a picture saved during a movie, that is
  // the movie's title.
  note_until_ = 0;
  return movie_.recording() ? movie_title_ : kWindowTitle;
}
