// rovos-replay --scratch: the run happens in a temporary folder, so that a
// colour the script chooses never changes the user's config.cfg. Of the
// user's files no more is read or copied than the shell itself would read.
#pragma once

#include <optional>
#include <string>

// What config.cfg is to hold; none inside: there is no such file.
using ConfigText = std::optional<std::string>;

// The current directory's config.cfg, found the DOS way, as far as the shell
// reads it: none when missing. False, with a line in problem, for what the
// shell refuses to read or could wait on (a pipe, a socket, a folder).
bool CurrentConfig(ConfigText& config, std::string& problem);

// Makes the folder with the current directory's LITT.CHR and config.cfg, or
// the installed font and a config.cfg of 3 where it has none; config, when
// given, replaces the latter. Then runs in it. False with a message in error.
bool EnterScratchFolder(const std::optional<ConfigText>& config, std::string& error);
// Removes the folder again; nothing when none was made.
void LeaveScratchFolder();
// From now on SIGINT, SIGTERM and SIGHUP end the tool at once with 128 and
// the signal's number, the scratch folder removed first.
void EndCleanlyOnSignals();
// A name given on the command line or in the script, for where the user ran
// the tool (the folder the run began in).
std::string WhereTheUserAsked(const std::string& name);
