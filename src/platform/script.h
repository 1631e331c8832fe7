// Input scripts for the scripted host: plain text, one command a line.
//
//   # a comment                 blank lines and comments are skipped
//   time HH:MM[:SS]             set the time of day
//   date YYYY-MM-DD             set the date
//   move X Y                    move the pointer to (X, Y) of the 640x480 picture
//   down left|right             press a button and hold it
//   up left|right               release it
//   click X Y [left|right]      move, press, and release 50 ms later
//   wait MS                     let MS milliseconds of virtual time pass
//   shot NAME                   save the picture as it is shown, pointer included
//   expect pixel X Y COLOUR     the shown pixel must have that colour index
//   probe NAME                  call the tool's or test's probe of that name
//
// Input takes effect at its moment. shot, expect and probe look once the
// shell has settled into polling, or at their moment within a Delay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScriptEvent {
  enum class Kind { kTime, kDate, kMove, kDown, kUp, kShot, kExpectPixel, kProbe };
  Kind kind;
  uint64_t at_micros;
  int line;
  int a = 0, b = 0, c = 0;
  std::string name;

  bool Observes() const {
    return kind == Kind::kShot || kind == Kind::kExpectPixel || kind == Kind::kProbe;
  }
};

// A click holds the button this long.
inline constexpr int kClickHoldMs = 50;

// On a bad line: false, and error names the line and what was expected.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);
