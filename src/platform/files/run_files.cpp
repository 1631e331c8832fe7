/*
 * Tells whether an output path would overwrite something the run needs: the shell's settings or
 * font, the script, or an output accepted earlier. The Take methods fill the kept state, and
 * Problem answers with a sentence for the first clash it finds, or with an empty string. Identity
 * checks see only what was taken before them, so the shell files and the script have to be taken
 * before the outputs.
 */
#include "platform/files/run_files.h"

#include <strings.h>

#include "platform/files/dos_names.h"
#include "platform/files/file_paths.h"

namespace {

constexpr char kSettings[] = "config.cfg";
constexpr char kFont[] = "LITT.CHR";

std::optional<FileIdentity> ShellFile(const char* name) {
  char found[kDosNameMax];
  if (!FindDosName(name, found)) return std::nullopt;
  return IdentityOf(found);
}

std::string Never(std::string_view why, std::string_view what) {
  return std::string(why) + "; " + std::string(what) + " never replaces it";
}

}  // namespace

void RunFiles::TakeShellFiles() {
  settings_ = ShellFile(kSettings);
  font_ = ShellFile(kFont);
}

void RunFiles::TakeScript(const char* path) {
  kept_.push_back({Kind::kScript, IdentityOf(path), std::nullopt, {}});
}

std::string RunFiles::Problem(const char* path, std::string_view what) const {
  const std::optional<FilePlace> place = PlaceOf(path);
  const std::string name =
      place ? place->name : std::string(std::string_view(path).substr(DirectoryOf(path).size()));
  const std::optional<FileIdentity> identity = IdentityOfName(path);
  // An unknown identity on either side matches nothing, so two files without one are not mistaken
  // for the same file.
  const auto same = [&](const std::optional<FileIdentity>& kept) {
    return identity && kept && *identity == *kept;
  };
  // By name even where there is no such file yet: the shell would read what was written.
  if (strcasecmp(name.c_str(), kSettings) == 0 || same(settings_))
    return Never("config.cfg holds the shell's settings", what);
  if (strcasecmp(name.c_str(), kFont) == 0 || same(font_))
    return Never("LITT.CHR is the shell's font", what);
  for (const Kept& kept : kept_) {
    // The place catches a second output to a path even where an identity is unknown. A script is
    // kept without a place, so it matches by identity alone.
    if (!same(kept.identity) && !(place && kept.place && *place == *kept.place)) continue;
    if (kept.kind == Kind::kScript) return Never("it is the script that runs", what);
    return Never("the run writes " + kept.what + " there", what);
  }
  return {};
}

std::string RunFiles::TakeOutput(const char* path, std::string_view what) {
  std::string problem = Problem(path, what);
  if (problem.empty())
    kept_.push_back({Kind::kOutput, IdentityOfName(path), PlaceOf(path), std::string(what)});
  return problem;
}
