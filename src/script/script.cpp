#include "script/script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <sstream>
#include <utility>

#include "platform/files/host_file.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "script/quoted_text.h"

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool Number(std::string_view word, int& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

// "12:30" or "12:30:15" as seconds of the day.
bool TimeOfDay(std::string_view word, int& seconds) {
  int h = 0, m = 0, s = 0;
  const std::size_t c1 = word.find(':');
  if (c1 == std::string_view::npos || !Number(word.substr(0, c1), h)) return false;
  std::string_view rest = word.substr(c1 + 1);
  const std::size_t c2 = rest.find(':');
  if (!Number(rest.substr(0, c2), m)) return false;
  if (c2 != std::string_view::npos && !Number(rest.substr(c2 + 1), s)) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

bool Date(std::string_view word, int& year, int& month, int& day) {
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
  if (!Number(word.substr(0, 4), year) || !Number(word.substr(5, 2), month) ||
      !Number(word.substr(8, 2), day))
    return false;
  return year >= 1980 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A button as the driver counts it, a bit of MouseDeviceButtons.
bool Button(std::string_view word, int& button) {
  if (word == "left")
    button = kLeftButton;
  else if (word == "right")
    button = kRightButton;
  else
    return false;
  return true;
}

}  // namespace

bool ReadScriptFile(const char* path, std::string& text, ScriptReadError& error,
                    const ScriptLimits& limits) {
  text.clear();
  error = {};
  const int fd = OpenHostDescriptor(path, HostOpen::kRead);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    error.problem = "is a directory";
    return false;
  }
  int line = 1;
  std::size_t line_length = 0;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return false;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (text.size() + static_cast<std::size_t>(i) >= limits.script_bytes) {
        error = {line,
                 "the script goes on beyond " + std::to_string(limits.script_bytes) + " bytes"};
      } else if (chunk[i] == '\n') {
        ++line;
        line_length = 0;
      } else if (++line_length > limits.line_bytes) {
        error = {line, "a line longer than " + std::to_string(limits.line_bytes) + " bytes"};
      }
      if (!error.problem.empty()) {
        close(fd);
        text.clear();
        return false;
      }
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

bool ParseScript(std::string_view text, Script& script, ScriptError& error) {
  using Kind = ScriptEvent::Kind;
  script = Script{};
  std::vector<ScriptEvent>& events = script.events;
  uint64_t at = 0;
  int line_number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;

    auto fail = [&](std::string_view expected) {
      error = {line_number, std::string(expected)};
      return false;
    };
    auto add = [&](Kind kind, int a = 0, int b = 0, int c = 0, std::string_view name = {}) {
      events.push_back({kind, at, line_number, a, b, c, std::string(name)});
    };
    const std::string_view command = w[0];
    int a = 0, b = 0, c = 0;
    if (command == "time") {
      if (w.size() != 2 || !TimeOfDay(w[1], a)) return fail("time HH:MM or HH:MM:SS");
      add(Kind::kTime, a);
    } else if (command == "date") {
      if (w.size() != 2 || !Date(w[1], a, b, c)) return fail("date YYYY-MM-DD");
      add(Kind::kDate, a, b, c);
    } else if (command == "move") {
      if (w.size() != 3 || !Number(w[1], a) || !Number(w[2], b)) return fail("move X Y");
      add(Kind::kMove, a, b);
    } else if (command == "down" || command == "up") {
      if (w.size() != 2 || !Button(w[1], a)) return fail("down|up left|right");
      add(command == "down" ? Kind::kDown : Kind::kUp, a);
    } else if (command == "click") {
      c = kLeftButton;
      if (w.size() < 3 || w.size() > 4 || !Number(w[1], a) || !Number(w[2], b) ||
          (w.size() == 4 && !Button(w[3], c)))
        return fail("click X Y [left|right]");
      add(Kind::kMove, a, b);
      add(Kind::kDown, c);
      at += kClickHoldMs * 1000ull;
      add(Kind::kUp, c);
    } else if (command == "wait") {
      if (w.size() != 2 || !Number(w[1], a) || a < 0) return fail("wait MILLISECONDS");
      at += static_cast<uint64_t>(a) * 1000;
    } else if (command == "shot") {
      if (w.size() != 2) return fail("shot NAME");
      add(Kind::kShot, 0, 0, 0, w[1]);
    } else if (command == "expect" && w.size() >= 2 && w[1] == "exit") {
      if (w.size() != 3 || !Number(w[2], a) || a < 0 || a > 255)
        return fail("expect exit CODE (0 to 255)");
      if (script.expected_exit) return fail("at most one expect exit in a script");
      script.expected_exit = a;
      script.expected_exit_line = line_number;
    } else if (command == "expect") {
      if (w.size() != 5 || w[1] != "pixel" || !Number(w[2], a) || !Number(w[3], b) ||
          !Number(w[4], c) || c < 0 || c > 15)
        return fail("expect pixel X Y COLOUR (0 to 15) or expect exit CODE");
      add(Kind::kExpectPixel, a, b, c);
    } else if (command == "config") {
      std::string bytes;
      if (w.size() != 2 || (w[1] != "none" && !UnquoteText(w[1], bytes)))
        return fail("config \"TEXT\" or config none");
      if (script.config) return fail("at most one config in a script");
      script.config.emplace();
      if (w[1] != "none") *script.config = bytes;
      script.config_line = line_number;
    } else if (command == "probe") {
      if (w.size() != 2) return fail("probe NAME");
      add(Kind::kProbe, 0, 0, 0, w[1]);
    } else {
      return fail(
          "a command: time, date, config, move, down, up, click, wait, shot, expect or probe");
    }
  }
  script.end_micros = at;
  return true;
}

bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  Script script;
  ScriptError problem;
  if (!ParseScript(text, script, problem)) {
    events.clear();
    std::ostringstream message;
    message << "line " << problem.line << ": expected " << problem.expected;
    error = message.str();
    return false;
  }
  events = std::move(script.events);
  return true;
}
