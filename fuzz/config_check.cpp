/*
 * Compares the shell's parsing with an independent reference and words each disagreement as text.
 * The token check calls the parser directly. The start-up checks run the real ShellMain against
 * config.cfg in the current directory and judge it by its exit code, its console text and, where a
 * number was expected, DesktopColor. Runs share one static host, that file and the shell's
 * globals, so they must follow one another, never overlap.
 */
#include "config_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "config_reference.h"
#include "desktop/shell_state.h"
#include "platform/files/text_file_state.h"
#include "platform/seam/host.h"
#include "platform/textfile.h"
#include "shell/startup.h"
#include "test_host.h"

namespace {

constexpr char kStartMessage[] = "Spusta sa system R.O.V. OS BETA1, cakajte prosim...";
constexpr char kGraphicsError[] = "BGI Error: Graphics not initialized (use InitGraph)\n";

// Keeps a report on one printable line: a newline becomes \x0A and a backslash \x5C, so an escape
// can't be mistaken for input. Only the first 80 bytes are shown, then the full size.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes.substr(0, 80)) {
    char hex[8];
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > 80) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return "\"" + out + "\"";
}

bool WriteConfig(std::string_view file) {
  const int fd = open("config.cfg", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  // write may take fewer bytes than asked, so it resumes at done; a short file would be judged
  // against the wrong bytes.
  while (done < file.size()) {
    const ssize_t wrote = write(fd, file.data() + done, file.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  return close(fd) == 0 && done == file.size();
}

struct StartupEnd {
  int code;
  std::string console;
};

// The start-up with config.cfg as it stands.
StartupEnd RunStartup() {
  // No display, so start-up ends at its first drawing, right after the file
  // has been read; the end is thrown back here. The host outlives the check,
  // so the platform never holds a host that is gone.
  static TestHost host;
  host.display = false;
  // The host is static, so text from the previous run would otherwise be compared again.
  host.console.clear();
  UseHost(host);
  // Stays -1 if ShellMain returns without a ProgramExit, which matches no expected code.
  int code = -1;
  try {
    ShellMain();
  } catch (const ProgramExit& end) {
    code = end.code;
  }
  // A failed read leaves the file open, as the program it ends would.
  if (StateOf(ConfigFile).fd >= 0) CloseFile(ConfigFile);

  return {code, host.console};
}

}  // namespace

std::string CheckIntegerToken(std::string_view token) {
  const std::optional<int32_t> expected = ReferenceToken(token);
  int32_t value = 12345;
  const bool ok = ParseIntegerToken(token, value);
  // Agreement means both refuse, or both accept with the same value; after a refusal value is
  // ignored.
  if (ok == expected.has_value() && (!ok || value == *expected)) return {};
  return "token " + Shown(token) + ": the shell gives " +
         (ok ? std::to_string(value) : std::string("a bad number")) + ", the rules " +
         (expected ? std::to_string(*expected) : std::string("a bad number"));
}

std::string CheckStartupRead(std::string_view file) {
  if (!WriteConfig(file)) return "could not write config.cfg";
  return CheckStartupReadAsIf(file);
}

std::string CheckStartupRefused() {
  const StartupEnd end = RunStartup();
  const std::string expected = kStartMessage + std::string("Runtime error 005 at 0010:0006.\n");
  if (end.code == 5 && end.console == expected) return {};
  return "exit code " + std::to_string(end.code) + ", console " + Shown(end.console) +
         "; expected 5 and " + Shown(expected);
}

std::string CheckStartupReadAsIf(std::string_view file) {
  const auto [code, console] = RunStartup();
  const ReferenceRead expected = ReferenceFirstNumber(file);
  std::string console_expected = kStartMessage;
  int code_expected = 1;
  if (expected.value) {
    console_expected += kGraphicsError;
  } else {
    char message[48];
    // The offset is capped to keep four hex digits: 10 prints as 000A, while 65536 would need five
    // and prints as FFFF.
    std::snprintf(message, sizeof message, "Runtime error 106 at 0012:%04X.\n",
                  static_cast<unsigned>(std::min<std::size_t>(expected.token_offset, 0xFFFF)));
    console_expected += message;
    code_expected = 106;
  }
  std::string problems;
  if (code != code_expected)
    problems +=
        " exit code " + std::to_string(code) + ", expected " + std::to_string(code_expected) + ";";
  if (console != console_expected)
    problems += " console " + Shown(console) + ", expected " + Shown(console_expected) + ";";
  // The colour is 16 bits wide, so the expected number is narrowed first: 65537 must give 1.
  if (expected.value && DesktopColor != static_cast<int16_t>(*expected.value))
    problems += " desktop colour " + std::to_string(DesktopColor) + ", expected " +
                std::to_string(static_cast<int16_t>(*expected.value)) + ";";
  if (problems.empty()) return {};
  return "config.cfg " + Shown(file) + ":" + problems;
}
