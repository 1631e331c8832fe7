// Runs the whole shell as a fresh program would: in a child process of its
// own (every global zero), in a temporary folder of its own, on the
// scripted host, and hands back what it showed, wrote and returned.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "screen_areas.h"
#include "script_steps.h"

using Picture = std::vector<uint8_t>;  // 640x480 colour indices

struct ShellSetup {
  // Run as rovos-replay runs it: a trailing wait passes before the script ends.
  std::string script;
  // The contents of config.cfg; none: no such file.
  std::optional<std::string> config = std::string("3\r\n");
  std::string config_name = "config.cfg";
  bool small_font = true;
  bool display = true;
  // Probes run inside the shell's process when the script says "probe NAME";
  // what they return is collected under that name. AddProbe makes one that
  // answers with a structure.
  std::map<std::string, std::function<std::string()>> probes;
  // Root passes every permission check; with this set, a shell started by
  // root runs as the user nobody instead, its folder handed over to it.
  bool unprivileged = false;
  // Runs in the test's process once the folder holds its files, just before
  // the shell starts: to take rights away, mount a small disk, and so on.
  std::function<void(const std::string& folder)> prepare;
  // A folder inside the run's folder, made by prepare, to start the shell in
  // instead of the run's folder itself.
  std::string start_in;
  // The session recorded as a replay script into this file of the folder, as
  // rovos --record does; each shot is recorded under its own name.
  std::string record;
  // A host as inexact as a window: each sleep lasts this much longer than
  // asked, and frames come no closer than this.
  uint64_t oversleep_micros = 0;
  uint64_t frame_interval_micros = 0;
};

struct ShellRun {
  std::optional<int> exit_code;  // none: the script ended first, or the shell died
  bool script_ended = false;
  std::string console;
  std::vector<std::string> failures;
  std::map<std::string, Picture> shots;    // as shown, pointer included
  std::map<std::string, Picture> screens;  // the framebuffer at the same moment
  // The last picture the host was given to show before each shot (all 0 before any).
  std::map<std::string, Picture> presented;
  // How many pictures the shell had presented when each shot was taken.
  std::map<std::string, int> presents_before;
  std::map<std::string, std::vector<std::string>> probes;
  std::string folder;  // where the shell ran; kept until the test ends

  // What a probe made by AddProbe answered, once for each time it ran.
  template <typename State>
  std::vector<State> Probed(const std::string& name) const;

  const Picture& Shot(const std::string& name) const;
  const Picture& Screen(const std::string& name) const;
  // A file the shell left in its folder; none when missing.
  std::optional<std::string> File(const std::string& name) const;
};

ShellRun RunShell(const ShellSetup& setup);

// A probe that answers with a structure of the test's own, the shell's state
// as fields with names; give it == and << so that a failure shows them. It
// comes out of the shell's process byte for byte: the same program reads it.
template <typename State>
void AddProbe(ShellSetup& setup, const std::string& name, State (*read)()) {
  static_assert(std::is_trivially_copyable_v<State>);
  setup.probes[name] = [read] {
    const State state = read();
    return std::string(reinterpret_cast<const char*>(&state), sizeof state);
  };
}

template <typename State>
std::vector<State> ShellRun::Probed(const std::string& name) const {
  std::vector<State> states;
  const auto found = probes.find(name);
  if (found == probes.end()) return states;
  for (const std::string& bytes : found->second) {
    if (bytes.size() != sizeof(State)) throw std::runtime_error("probe " + name + ": not a state");
    State state;
    std::memcpy(&state, bytes.data(), sizeof state);
    states.push_back(state);
  }
  return states;
}

// The user an unprivileged shell runs as when the tests run as root.
inline constexpr unsigned kNobody = 65534;
// Whether an unprivileged shell meets the permissions a user meets: false
// when the tests run as root and cannot become nobody.
bool UnprivilegedShellPossible();

inline uint8_t PixelAt(const Picture& picture, int x, int y) {
  return picture.at(y * 640 + x);
}

inline int PixelCount(const Rect& a) {
  return (a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1);
}
inline int CountColour(const Picture& picture, const Rect& a, int colour) {
  int count = 0;
  for (int y = a.y1; y <= a.y2; ++y)
    for (int x = a.x1; x <= a.x2; ++x) count += PixelAt(picture, x, y) == colour;
  return count;
}
inline bool AllColour(const Picture& picture, const Rect& a, int colour) {
  return CountColour(picture, a, colour) == PixelCount(a);
}
// The area's pixels row by row, to compare one picture's part with another's.
inline std::vector<uint8_t> Crop(const Picture& picture, const Rect& a) {
  std::vector<uint8_t> pixels;
  for (int y = a.y1; y <= a.y2; ++y)
    for (int x = a.x1; x <= a.x2; ++x) pixels.push_back(PixelAt(picture, x, y));
  return pixels;
}
