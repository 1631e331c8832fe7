// The window's movie (Ctrl+Shift+F5): the pictures as the window presented
// them, pointer included, at the moments it presented them, written into a
// 16-colour GIF by the movie of rovos-replay --gif. The writing is done on a
// thread of its own, so that the window's frames never wait for it; the file
// is a movie of the frames written so far at every moment.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture_files/file_sink.h"
#include "picture_files/picture_movie.h"

class GifRecorder {
 public:
  GifRecorder() = default;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;
  ~GifRecorder() { Stop(0); }

  // Starts a movie at path; picture is what the window shows at that moment.
  // False when the file cannot be made or its start written, with error()
  // saying why.
  bool Start(const std::string& path, const uint8_t* picture, uint64_t micros);
  // A picture presented at that moment: copied, never waited on.
  void Show(const uint8_t* picture, uint64_t micros);
  // Ends the movie, the last picture lasting until then. False when the file
  // could not be written to the end, with error() saying why.
  bool Stop(uint64_t micros);

  bool recording() const { return movie_.has_value(); }
  // The movie can no longer be written: Stop ends it and tells why.
  bool failed() const { return movie_ && movie_->failed.load(std::memory_order_relaxed); }
  const std::string& error() const { return error_; }
  // The frames in the file of the movie recording, or of the last one.
  int frames() const { return movie_ ? movie_->frames.load(std::memory_order_relaxed) : frames_; }

 private:
  // Pictures handed over and not yet written. Should the writer fall this far
  // behind, a new picture takes the place of the newest one waiting.
  static constexpr int kWaiting = 4;
  struct Presented {
    std::vector<uint8_t> picture;
    uint64_t micros = 0;
  };
  struct Movie {
    // Declared, so that optional<Movie> knows it can be made before this
    // class is complete.
    Movie() {}
    FileSink file;
    PictureMovie movie;  // only the writing thread's once it runs
    std::atomic<bool> failed{false};
    std::atomic<int> frames{0};
    std::mutex lock;
    std::condition_variable woken;
    std::array<Presented, kWaiting> waiting;
    int first = 0, count = 0;            // guarded by lock
    std::optional<uint64_t> end_micros;  // guarded by lock
    std::thread thread;
  };
  void Write();

  // Made anew for each movie: the movie keeps its state for one file.
  std::optional<Movie> movie_;
  std::string error_;
  int frames_ = 0;
};
