// How far a played script's virtual clock may have run at a moment of the
// real clock: from where it was last set, the real time since then at the
// chosen speed, or nothing more while paused. Plain arithmetic, so that the
// pacing can be tried on a clock of the test's own.
#pragma once

#include <cstdint>

// The speeds a player offers, slowest first; any between them may be asked.
inline constexpr double kPlaySpeeds[] = {0.25, 0.5, 1, 2, 4, 8};
inline constexpr double kSlowestPlay = 0.25, kFastestPlay = 8;

// The speed a step up (+1) or down (-1) from speed gives, held to the table.
double SteppedPlaySpeed(double speed, int step);

class PlayClock {
 public:
  // Virtual time virtual_at is shown at real time real_now, and runs on from there.
  void Start(uint64_t virtual_at, uint64_t real_now);
  void SetSpeed(double speed, uint64_t real_now);
  void Pause(uint64_t real_now);
  void Resume(uint64_t real_now);
  bool paused() const { return paused_; }
  double speed() const { return speed_; }

  // The virtual time the real clock has reached at real_now.
  uint64_t Allowed(uint64_t real_now) const;
  // The real time at which virtual is reached; UINT64_MAX while paused.
  uint64_t RealWhen(uint64_t virtual_micros) const;

 private:
  uint64_t virtual_at_ = 0, real_at_ = 0;
  double speed_ = 1;
  bool paused_ = false;
};
