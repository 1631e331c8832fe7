// What a run may write over: nothing it reads or keeps. Every file a run
// writes (a movie, a picture, a recording) is held, before anything runs,
// against the shell's own files in the current folder (config.cfg and
// LITT.CHR: by name in any case, and by any other name of the same file),
// the script it runs, and the files it writes besides, each compared as the
// system opens it (file_identity.h). Both programs hold their outputs to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_identity.h"

class RunFiles {
 public:
  // The current folder's config.cfg and LITT.CHR, found as the shell finds them.
  void TakeShellFiles();
  // The script the run reads.
  void TakeScript(const char* path);
  // What is wrong with writing path as what ("a movie", "a picture", "a
  // recording"), or nothing.
  std::string Problem(const char* path, std::string_view what) const;
  // The same, and when nothing is wrong, path is taken as a file the run
  // writes, which no later output may share.
  std::string TakeOutput(const char* path, std::string_view what);

 private:
  enum class Kind { kScript, kOutput };
  struct Kept {
    Kind kind;
    std::optional<FileIdentity> identity;
    std::optional<FilePlace> place;
    std::string what;  // of an output: what the run writes there
  };
  std::optional<FileIdentity> settings_, font_;
  std::vector<Kept> kept_;
};
