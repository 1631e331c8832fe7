// rovos.com, the console's rovos: cmd and PowerShell find it before
// rovos.exe, and wait for it as for any console program. It starts the
// window program beside it with the same command line and the console's
// handles, waits, and ends with its exit code, so that --help, --version
// and a bad option's text come before the next prompt and %ERRORLEVEL% is
// rovos.exe's. Ctrl+C reaches rovos.exe itself, which ends with 130.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kCannotStart = 127;  // as a shell's for a program it cannot run

// The command line after the program's own name, as Windows splits it: a
// quoted name ends at the next quote, another at the first blank.
const wchar_t* ArgumentsOf(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

BOOL WINAPI LetTheProgramEnd(DWORD) {
  return TRUE;
}

}  // namespace

int main() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
    if (length == 0) return kCannotStart;
    if (length < self.size()) {
      self.resize(length);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::wstring program = self.substr(0, self.find_last_of(L'.')) + L".exe";
  std::wstring line = L"\"" + program + L"\"" + ArgumentsOf(GetCommandLineW());

  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &start, &child)) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "rovos: cannot start rovos.exe beside rovos.com (Windows error %lu)\n",
                 error);
    return kCannotStart;
  }
  // The console's Ctrl+C is rovos.exe's to answer; this waits for its end.
  SetConsoleCtrlHandler(LetTheProgramEnd, TRUE);
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = kCannotStart;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  return int(code);
}
