// The resolution dialog, "Rozlisenie".
#pragma once

#include <cstdint>

extern int16_t SelectedResolution;

void ResolutionDialog();
