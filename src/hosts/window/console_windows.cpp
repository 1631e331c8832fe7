#include "hosts/window/console_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/wide_paths_windows.h"

namespace {

constexpr wchar_t kBoxTitle[] = L"R.O.V. OS";

HANDLE kept = INVALID_HANDLE_VALUE;  // the text said without a console
bool show_kept = true;

bool Given(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A temporary file no one else opens, gone with the program's last handle.
HANDLE KeptTextFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  const std::wstring name =
      std::wstring(folder) + L"rovos-text-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string KeptText() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::string text;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(kept, &size) || size.QuadPart <= 0 || size.QuadPart > 1 << 20) return text;
  text.resize(std::size_t(size.QuadPart));
  DWORD read = 0;
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(kept, start, nullptr, FILE_BEGIN) ||
      !ReadFile(kept, text.data(), DWORD(text.size()), &read, nullptr))
    read = 0;
  text.resize(read);
  return text;
}

void ShowKeptText() {
  if (!show_kept) return;
  const std::string text = KeptText();
  if (text.empty()) return;
  std::wstring wide = WideOf(text);
  // Text that is no UTF-8, byte for byte as characters of the ANSI page.
  if (wide.empty()) wide.assign(text.begin(), text.end());
  OutputDebugStringW(wide.c_str());
  MessageBoxW(nullptr, wide.c_str(), kBoxTitle, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

void KeepTextWithoutConsole() {
  kept = KeptTextFile();
  if (kept == INVALID_HANDLE_VALUE) return;
  SetStdHandle(STD_OUTPUT_HANDLE, kept);
  SetStdHandle(STD_ERROR_HANDLE, kept);
  // The run-time's streams of a program started without handles are bound
  // to none: they are made afresh on the file, unbuffered, so that their
  // text and the console's keep their order.
  const int fd = _open_osfhandle(intptr_t(kept), _O_TEXT);
  for (FILE* stream : {stdout, stderr}) {
    FILE* fresh = fd < 0 ? nullptr : _fdopen(fd, "w");
    if (fresh == nullptr) break;
    *stream = *fresh;
    std::setvbuf(stream, nullptr, _IONBF, 0);
  }
  std::atexit(ShowKeptText);
}

// Before main, so that what main says (--help, a bad option) has its place.
struct ConsoleAtStart {
  ConsoleAtStart() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Given(out)) {
      // A console of rovos.com's or of a shell: the Ctrl+C typed there
      // reaches this program too.
      if (GetFileType(out) == FILE_TYPE_CHAR) AttachConsole(ATTACH_PARENT_PROCESS);
      return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
      KeepTextWithoutConsole();
      return;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      SetStdHandle(STD_OUTPUT_HANDLE, console);
      SetStdHandle(STD_ERROR_HANDLE, console);
    }
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
};
ConsoleAtStart console_at_start;

}  // namespace

void ProgramTextSeenInWindow() {
  show_kept = false;
}

void ProgramEndsWith(int code) {
  if (code != 0) show_kept = true;
}
