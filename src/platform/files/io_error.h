// The text files' one pending error, kept by textfile.cpp: the system's forms
// of the file steps (text_file_io.h) report their failures through it.
#pragma once

#include <cstddef>

#include "platform/textfile.h"

bool IoFailed();
// The first failure stays pending; later ones are dropped.
void FailIo(IoOperation operation, int code, std::size_t detail);
// A failure told by the system's own number (errno, or a Windows error code),
// which becomes the DOS code and the detail of the run-time error.
void FailIoWithSystemError(IoOperation operation, int system_error);
