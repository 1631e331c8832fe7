// Start-up, configuration and shut-down.
#pragma once

#include <cstdint>

#include "platform/textfile.h"

extern int16_t DesktopColor;
extern int16_t CenterX;
extern int16_t CenterY;
extern TextFile ConfigFile;

// The program from its start message to its closing one; never returns.
[[noreturn]] void ShellMain();
