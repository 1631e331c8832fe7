// The resolution dialog.
#pragma once

#include <cstdint>

extern int16_t SelectedResolution;
