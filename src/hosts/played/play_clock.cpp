/*
 * Virtual time runs as a straight line from one anchor pair of virtual and real time, and a change
 * of speed, pause or resume moves the anchor to the present so the time already played stays put.
 */
#include "hosts/played/play_clock.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

double SteppedPlaySpeed(double speed, int step) {
  if (step > 0) {
    for (const double s : kPlaySpeeds)
      if (s > speed) return s;
    return kFastestPlay;
  }
  // A step of 0 also goes down; from 3, between entries, up gives 4 and down 2.
  for (auto it = std::rbegin(kPlaySpeeds); it != std::rend(kPlaySpeeds); ++it)
    if (*it < speed) return *it;
  return kSlowestPlay;
}

void PlayClock::Start(uint64_t virtual_at, uint64_t real_now) {
  virtual_at_ = virtual_at;
  real_at_ = real_now;
}

void PlayClock::SetSpeed(double speed, uint64_t real_now) {
  // Anchored at the old speed first, or the new one would rescale time already played.
  Start(Allowed(real_now), real_now);
  speed_ = std::clamp(speed, kSlowestPlay, kFastestPlay);
}

void PlayClock::Pause(uint64_t real_now) {
  if (paused_) return;
  Start(Allowed(real_now), real_now);
  paused_ = true;
}

void PlayClock::Resume(uint64_t real_now) {
  if (!paused_) return;
  paused_ = false;
  // The real time spent paused is left out.
  Start(virtual_at_, real_now);
}

uint64_t PlayClock::Allowed(uint64_t real_now) const {
  if (paused_ || real_now <= real_at_) return virtual_at_;
  return virtual_at_ + static_cast<uint64_t>(std::floor(double(real_now - real_at_) * speed_));
}

uint64_t PlayClock::RealWhen(uint64_t virtual_micros) const {
  if (virtual_micros <= virtual_at_) return real_at_;
  if (paused_) return std::numeric_limits<uint64_t>::max();
  // Rounded up so that Allowed has reached the moment by then: 10 us at speed 4 gives 3, where
  // Allowed adds 12; 2 would add only 8.
  return real_at_ + static_cast<uint64_t>(std::ceil(double(virtual_micros - virtual_at_) / speed_));
}
