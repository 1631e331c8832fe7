// The session as a replay script, written as it goes: the input as the
// shell's polls of the mouse driver returned it, with the waits between as
// the host's clock measured them, so that a replay feeds the shell the same
// input at the same moments. Nothing is allocated once the recording runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What is wrong with path as a recording, or nothing: a recording never
// replaces a file the shell reads (run_files.h: config.cfg and LITT.CHR, in
// any case or by another name of the same file), and a name with a control
// character, which would break the script's head, is refused.
std::string RecordingPathProblem(const char* path);
// Creates the script at path and writes its head: when it was made, the
// time and date now, and the config.cfg of the current directory. Needs the
// host chosen; false with errno set when the file cannot be made, as
// OpenOutputFile says: never through a link, never a pipe or a folder, and
// an existing regular file only when replace is set. A file made but not
// written, as on a full disk, stops the recording like any failed write:
// one line on stderr, and the session goes on.
bool StartRecording(const char* path, bool replace = true);
bool Recording();

// What one poll of the driver returned; recorded when it differs from the
// last state recorded.
void RecordPoll(int x, int y, uint8_t held);
// A picture was saved now; the replay saves its twin under this name.
void RecordShot(const char* name);
// The user marked this moment: a mark line with text, cut to kMarkKept bytes.
inline constexpr std::size_t kMarkKept = 200;
void RecordMark(std::string_view text);
// The session ends: with the shell's exit code, or none when it was stopped
// from outside (the window closed, a signal). Writes the last wait. Every end
// of the program calls it (program_end.h).
void FinishRecording(std::optional<int> exit_code);
