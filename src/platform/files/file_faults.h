// A test seam in the text-file layer: makes one step fail once, as the system
// would fail it, so that every failure of a rewrite can be tried even where
// permissions stop nobody (a test run as root). Nothing but tests injects.
#pragma once

enum class FileStep {
  kOpen,    // opening a file, or creating the temporary file of a rewrite
  kWrite,   // writing out the buffer
  kSync,    // flushing a rewritten file to the disk
  kClose,   // closing a file
  kRename,  // putting the rewritten file in place of the old one
};

// The next time that step runs it fails with system_errno instead. For kWrite,
// 0 makes the write take no byte at all, as a full disk may.
void InjectFileFault(FileStep step, int system_errno);
void ClearFileFaults();

// For the file layer: true when a fault is due at that step; it is used up,
// and errno holds its error.
bool FileFaultAt(FileStep step);
