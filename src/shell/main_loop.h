// The shell's idle loop with its hover tips and click dispatch.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph.h"

// The screen under the hover tip shown; big enough for the larger tip, 81 by 15.
extern uint8_t SaveUnder[ImageSize(81, 15)];

// "21.12.2026": day and month in two digits, the year in all of its.
std::string DateText(uint16_t day, uint16_t month, uint16_t year);

// Runs until QuitRequested is set at the end of a pass.
void MainLoop();
