// rovos --play's processes and messages on Windows, which has no fork: each
// shell is rovos.exe started afresh with kShellOption, which no user types
// and which counts only with the handles it names, inherited from the
// window's process: a pipe of fixed-size messages each way, fresh for each
// shell, and the section the picture is shared in. The shell holds no
// window; its text goes where the window program's goes, and the console's
// Ctrl+C is the window's to answer.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/system_folders.h"
#include "platform/files/wide_paths_windows.h"
#include "programs/rovos/player.h"
#include "programs/rovos/player_link.h"

namespace {

constexpr char kShellOption[] = "--played-shell";
// The handles of the two pipes and of the section, the generation, the
// settings, the force, the script's end, the script and the recording, each
// with its name as given, and the played disk.
constexpr int kShellArguments = 15;
constexpr std::size_t kPictureBytes = std::size_t(kScreenWidth) * kScreenHeight;
// Room in each pipe for this many messages before the writer waits.
constexpr DWORD kPipeRoom = 64 * sizeof(FromShell);

// The section of the picture, and its view in this process.
HANDLE section = nullptr;
uint8_t* picture = nullptr;

// --- The window's side.

std::wstring program;
std::string played_disk;  // the scratch folder, the current one
ShellStart shell_start;
ConfigText played_config;
HANDLE shell = nullptr;  // the shell's process
HANDLE to_shell = INVALID_HANDLE_VALUE, from_shell = INVALID_HANDLE_VALUE;
HANDLE told = nullptr;  // the event of a write to the shell
bool live = false;
unsigned pipes_made = 0;

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

void Close(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// A pipe of messages, read by the shell when inbound: the window's end, and
// the shell's, to be inherited.
bool MakePipe(bool inbound, HANDLE& window_end, HANDLE& shell_end) {
  const std::wstring name = L"\\\\.\\pipe\\rovos-play-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(++pipes_made);
  const DWORD access = inbound ? PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED : PIPE_ACCESS_INBOUND;
  window_end = CreateNamedPipeW(
      name.c_str(), access | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
      kPipeRoom, kPipeRoom, 0, nullptr);
  if (window_end == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  // The shell waits on what it reads, so its reading end is overlapped.
  shell_end =
      CreateFileW(name.c_str(), inbound ? GENERIC_READ | FILE_WRITE_ATTRIBUTES : GENERIC_WRITE, 0,
                  &inherited, OPEN_EXISTING, inbound ? FILE_FLAG_OVERLAPPED : 0, nullptr);
  if (shell_end == INVALID_HANDLE_VALUE) {
    Close(window_end);
    return false;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (inbound) SetNamedPipeHandleState(shell_end, &mode, nullptr, nullptr);
  return true;
}

// A standard handle of this process for the shell: the same file, console
// or pipe, or the null device.
HANDLE InheritedStandard(DWORD which) {
  const HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own != nullptr && own != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                      DUPLICATE_SAME_ACCESS))
    return copy;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, OPEN_EXISTING, 0, nullptr);
}

// Text of any bytes as a word of the command line that needs no quoting.
std::string HexWord(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string word = "x";
  for (const char c : text) {
    word += kDigits[uint8_t(c) >> 4];
    word += kDigits[uint8_t(c) & 15];
  }
  return word;
}

std::string ShellArguments(HANDLE reads, HANDLE writes, uint32_t generation,
                           const PlaySettings& settings) {
  char numbers[256];
  std::snprintf(numbers, sizeof numbers, " %s %llu %llu %llu %lu %llu %a %d %d %llu ", kShellOption,
                static_cast<unsigned long long>(uintptr_t(reads)),
                static_cast<unsigned long long>(uintptr_t(writes)),
                static_cast<unsigned long long>(uintptr_t(section)),
                static_cast<unsigned long>(generation),
                static_cast<unsigned long long>(settings.start_micros), settings.speed,
                settings.paused ? 1 : 0, shell_start.force ? 1 : 0,
                static_cast<unsigned long long>(shell_start.end_micros));
  return numbers + HexWord(shell_start.script) + " " + HexWord(shell_start.given) + " " +
         HexWord(shell_start.record) + " " + HexWord(shell_start.record_given) + " " +
         HexWord(played_disk);
}

// rovos.exe started as the shell, inheriting its ends, the section and the
// standard handles, and no other handle of this process.
bool Spawn(uint32_t generation, const PlaySettings& settings) {
  HANDLE reads = INVALID_HANDLE_VALUE, writes = INVALID_HANDLE_VALUE;
  if (!MakePipe(true, to_shell, reads)) return false;
  if (!MakePipe(false, from_shell, writes)) {
    Close(reads);
    Close(to_shell);
    return false;
  }
  std::wstring line =
      L"\"" + program + L"\"" + WideOf(ShellArguments(reads, writes, generation, settings));
  STARTUPINFOEXW start = {};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = InheritedStandard(STD_INPUT_HANDLE);
  start.StartupInfo.hStdOutput = InheritedStandard(STD_OUTPUT_HANDLE);
  start.StartupInfo.hStdError = InheritedStandard(STD_ERROR_HANDLE);
  HANDLE handed[] = {reads,
                     writes,
                     section,
                     start.StartupInfo.hStdInput,
                     start.StartupInfo.hStdOutput,
                     start.StartupInfo.hStdError};
  const std::size_t count =
      std::size_t(std::remove(std::begin(handed), std::end(handed), INVALID_HANDLE_VALUE) - handed);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string list(size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  const bool listed = size > 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                handed, count * sizeof(HANDLE), nullptr, nullptr);
  if (listed) start.lpAttributeList = attributes;
  PROCESS_INFORMATION started = {};
  const bool made = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                   listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                                   &start.StartupInfo, &started) != 0;
  const DWORD error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(attributes);
  for (HANDLE* handle : {&reads, &writes, &start.StartupInfo.hStdInput,
                         &start.StartupInfo.hStdOutput, &start.StartupInfo.hStdError})
    Close(*handle);
  if (!made) {
    Close(to_shell);
    Close(from_shell);
    SetLastError(error);
    return false;
  }
  CloseHandle(started.hThread);
  shell = started.hProcess;
  return true;
}

// The last shell ends: one that plays at once, a live one of itself.
void EndShell() {
  if (shell != nullptr && !live) TerminateProcess(shell, 1);
  Close(to_shell);
  Close(from_shell);
  if (shell == nullptr) return;
  WaitForSingleObject(shell, INFINITE);
  CloseHandle(shell);
  shell = nullptr;
}

// --- The shell's side.

HANDLE from_window = INVALID_HANDLE_VALUE, to_window = INVALID_HANDLE_VALUE;
// The read from the window under way, which outlives a wait that times out.
HANDLE heard = nullptr;
OVERLAPPED hearing = {};
ToShell incoming;
bool reading = false;

bool Number(const char* word, unsigned long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(word, &end, 10);
  return *word >= '0' && *word <= '9' && *end == '\0' && errno == 0;
}

bool Text(const char* word, std::string& text) {
  const std::string_view hex(word);
  if (hex.empty() || hex[0] != 'x' || hex.size() % 2 == 0) return false;
  text.clear();
  for (std::size_t i = 1; i < hex.size(); i += 2) {
    const auto digit = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    text += char(high * 16 + low);
  }
  return true;
}

HANDLE HandleOf(unsigned long long value) {
  return reinterpret_cast<HANDLE>(uintptr_t(value));
}

bool IsPipe(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) && GetFileType(handle) == FILE_TYPE_PIPE;
}

}  // namespace

bool OpenShells(const ShellStart& start, const ConfigText& config) {
  program = OwnPath();
  std::error_code error;
  played_disk = Utf8FromPath(std::filesystem::current_path(error));
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  section = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                               DWORD(kPictureBytes), nullptr);
  if (section != nullptr)
    picture = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kPictureBytes));
  told = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (program.empty() || picture == nullptr || told == nullptr) {
    std::fprintf(stderr, "rovos: cannot start the player: Windows error %lu\n", GetLastError());
    return false;
  }
  shell_start = start;
  played_config = config;
  return true;
}

void StartShell(uint32_t generation, const PlaySettings& settings) {
  EndShell();
  PutConfigInPlace(played_config);
  if (!Spawn(generation, settings))
    std::fprintf(stderr, "rovos: cannot start the played shell: Windows error %lu\n",
                 GetLastError());
}

void ShellGoesLive() {
  live = true;
}

void TellShell(const ToShell& message) {
  if (to_shell == INVALID_HANDLE_VALUE) return;
  OVERLAPPED io = {};
  io.hEvent = told;
  ResetEvent(told);
  if (WriteFile(to_shell, &message, sizeof message, nullptr, &io) ||
      GetLastError() != ERROR_IO_PENDING)
    return;
  // No room in the pipe: the message is dropped, not waited for.
  CancelIoEx(to_shell, &io);
  DWORD wrote = 0;
  GetOverlappedResult(to_shell, &io, &wrote, TRUE);
}

bool HearShell(FromShell& message) {
  DWORD there = 0, got = 0;
  return from_shell != INVALID_HANDLE_VALUE &&
         PeekNamedPipe(from_shell, nullptr, 0, nullptr, &there, nullptr) &&
         there >= sizeof message && ReadFile(from_shell, &message, sizeof message, &got, nullptr) &&
         got == sizeof message;
}

const uint8_t* ShownPicture() {
  return picture;
}

void CloseShells(std::optional<int>) {
  EndShell();
  LeaveScratchFolder();
}

uint8_t* ShellPicture() {
  return picture;
}

Heard HearWindow(uint64_t until, ToShell& message) {
  for (;;) {
    if (!reading) {
      hearing = {};
      hearing.hEvent = heard;
      ResetEvent(heard);
      if (!ReadFile(from_window, &incoming, sizeof incoming, nullptr, &hearing) &&
          GetLastError() != ERROR_IO_PENDING && GetLastError() != ERROR_MORE_DATA)
        return Heard::kWindowGone;
      reading = true;
    }
    const uint64_t now = MonotonicMicros();
    DWORD wait = INFINITE;
    if (until != UINT64_MAX)
      wait = until > now ? DWORD(std::min<uint64_t>((until - now + 999) / 1000, 0x7fffffff)) : 0;
    if (WaitForSingleObject(heard, wait) != WAIT_OBJECT_0) {
      if (until <= MonotonicMicros()) return Heard::kNothing;
      continue;
    }
    reading = false;
    DWORD got = 0;
    if (!GetOverlappedResult(from_window, &hearing, &got, FALSE)) {
      // A longer message is none of the window's: its parts are dropped.
      if (GetLastError() != ERROR_MORE_DATA) return Heard::kWindowGone;
      got = 0;
    }
    if (got == sizeof incoming) {
      message = incoming;
      return Heard::kMessage;
    }
    if (until <= MonotonicMicros()) return Heard::kNothing;
  }
}

bool TellWindow(const FromShell& message) {
  DWORD wrote = 0;
  return WriteFile(to_window, &message, sizeof message, &wrote, nullptr) && wrote == sizeof message;
}

void WriteShellText(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::fflush(stdout);
  while (!text.empty()) {
    DWORD wrote = 0;
    if (!WriteFile(out, text.data(), DWORD(text.size()), &wrote, nullptr) || wrote == 0) return;
    text.remove_prefix(wrote);
  }
}

void LeaveWithTheWindow() {
  // Only a scratch folder of ours: the word comes from the command line.
  const std::filesystem::path disk = PathFromUtf8(played_disk);
  if (!disk.filename().string().starts_with("rovos-replay-")) return;
  std::error_code error;
  std::filesystem::current_path(disk.parent_path(), error);
  std::filesystem::remove_all(disk, error);
}

void RunPlayedShellIfAsked(int argc, char** argv) {
  if (argc != kShellArguments + 1 || std::strcmp(argv[1], kShellOption) != 0) return;
  unsigned long long reads = 0, writes = 0, shared = 0, generation = 0, start_micros = 0,
                     paused = 0, force = 0, end_micros = 0;
  ShellStart start;
  char* speed_end = nullptr;
  const double speed = std::strtod(argv[7], &speed_end);
  if (!Number(argv[2], reads) || !Number(argv[3], writes) || !Number(argv[4], shared) ||
      !Number(argv[5], generation) || !Number(argv[6], start_micros) || *speed_end != '\0' ||
      !Number(argv[8], paused) || !Number(argv[9], force) || !Number(argv[10], end_micros) ||
      !Text(argv[11], start.script) || !Text(argv[12], start.given) ||
      !Text(argv[13], start.record) || !Text(argv[14], start.record_given) ||
      !Text(argv[15], played_disk) || !IsPipe(HandleOf(reads)) || !IsPipe(HandleOf(writes)))
    return;
  void* view = MapViewOfFile(HandleOf(shared), FILE_MAP_WRITE, 0, 0, kPictureBytes);
  heard = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (view == nullptr || heard == nullptr) return;
  picture = static_cast<uint8_t*>(view);
  from_window = HandleOf(reads);
  to_window = HandleOf(writes);
  start.force = force != 0;
  start.end_micros = end_micros;
  // The console's Ctrl+C is the window's to answer: it ends a shell that
  // plays, and a live one sees the window gone.
  SetConsoleCtrlHandler(nullptr, TRUE);
  RunShell(start, uint32_t(generation), {start_micros, speed, paused != 0});
}
