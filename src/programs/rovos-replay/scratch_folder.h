// rovos-replay --scratch: the run happens in a temporary folder, so that a
// colour the script chooses never changes the user's config.cfg.
#pragma once

#include <optional>
#include <string>

// What config.cfg is to hold; none inside: there is no such file.
using ConfigText = std::optional<std::string>;

// The current directory's config.cfg, found the DOS way; none when missing.
ConfigText CurrentConfig();

// Makes the folder with the current directory's LITT.CHR and config.cfg, or
// the installed font and a config.cfg of 3 where it has none; config, when
// given, replaces the latter. Then runs in it. False with a message in error.
bool EnterScratchFolder(const std::optional<ConfigText>& config, std::string& error);
// Removes the folder again; nothing when none was made.
void LeaveScratchFolder();
// A name given on the command line or in the script, for where the user ran
// the tool (the folder the run began in).
std::string WhereTheUserAsked(const std::string& name);
