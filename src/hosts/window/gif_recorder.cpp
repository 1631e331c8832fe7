#include "hosts/window/gif_recorder.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>

#include "platform/graphics/display.h"

namespace {

constexpr std::size_t kPictureSize = std::size_t(kScreenWidth) * kScreenHeight;

}  // namespace

bool GifRecorder::Start(const std::string& path, const uint8_t* picture, uint64_t micros) {
  if (movie_) Stop(micros);
  frames_ = 0;
  movie_.emplace();
  // The file's start is written here, so that a file that cannot take it
  // is told at once.
  if (!movie_->file.Open(path) || !movie_->movie.Begin(movie_->file)) {
    error_ = movie_->file.error();
    movie_.reset();
    return false;
  }
  for (Presented& presented : movie_->waiting) presented.picture.resize(kPictureSize);
  movie_->movie.Show(picture, micros);
#ifdef _WIN32
  // Windows sends no signals to a thread.
  movie_->thread = std::thread([this] { Write(); });
#else
  // The signals stay with the window's own thread, which acts on them.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  movie_->thread = std::thread([this] { Write(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
  return true;
}

void GifRecorder::Show(const uint8_t* picture, uint64_t micros) {
  if (!movie_) return;
  Movie& m = *movie_;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    if (m.count < kWaiting) ++m.count;
    Presented& newest = m.waiting[(m.first + m.count - 1) % kWaiting];
    std::copy_n(picture, kPictureSize, newest.picture.begin());
    newest.micros = micros;
  }
  m.woken.notify_one();
}

// The writing thread: the pictures in the order they came, then the end.
void GifRecorder::Write() {
  Movie& m = *movie_;
  const auto written = [&m] {
    m.frames.store(m.movie.frames(), std::memory_order_relaxed);
    if (m.movie.failed()) m.failed = true;
  };
  std::unique_lock<std::mutex> hold(m.lock);
  for (;;) {
    m.woken.wait(hold, [&m] { return m.count > 0 || m.end_micros; });
    if (m.count == 0) break;
    // While this one is written, Show fills only the places after it.
    const Presented& oldest = m.waiting[m.first];
    hold.unlock();
    m.movie.Show(oldest.picture.data(), oldest.micros);
    written();
    hold.lock();
    m.first = (m.first + 1) % kWaiting;
    --m.count;
  }
  m.movie.End(*m.end_micros);
  written();
}

bool GifRecorder::Stop(uint64_t micros) {
  if (!movie_) return true;
  {
    std::lock_guard<std::mutex> hold(movie_->lock);
    movie_->end_micros = micros;
  }
  movie_->woken.notify_one();
  movie_->thread.join();
  // What is written stays: the file is a movie of every frame finished.
  const bool closed = movie_->file.Close();
  const bool written = !movie_->failed && closed;
  if (!written) error_ = movie_->file.error();
  frames_ = movie_->movie.frames();
  movie_.reset();
  return written;
}
