// What the file layer keeps of an open text file: the shell's TextFile holds
// it out of the shell's sight (platform/textfile.cpp), and the system's forms
// of the file steps (text_file_io.h) work on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/dos_names.h"
#include "platform/files/file_paths.h"

struct TextFileState {
  int fd = -1;
  bool writing = false;
  // Reading: the whole of the small file; writing: what is not yet written.
  uint8_t buffer[512] = {};
  std::size_t length = 0;
  std::size_t position = 0;
  // Reading: of buffer[0] in the file; writing: how many bytes went out.
  std::size_t file_offset = 0;
  char name[kDosNameMax] = {};
  // A rewrite: the file it replaces, and the temporary file written meanwhile;
  // no temporary file when the target is a device, or a file written in
  // place because its folder refused the temporary file.
  char target[kPathMax] = {};
  char temp[kPathMax] = {};
  bool in_place = false;  // a regular file written over, to be cut and flushed at the close
};

// The state a file variable holds (platform/textfile.cpp), for the file
// layer's own and its tests' eyes only.
class TextFile;
TextFileState& StateOf(TextFile& file);
