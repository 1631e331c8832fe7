// The About dialog, "O firme R.O.V. software": who made the system and how
// to reach them.
#pragma once

#include "desktop/geometry.h"

// Modal: returns once OK has been clicked and the dialog erased.
void AboutDialog();

// Relative to the screen's centre: the box, also the area the closing fills,
// and its OK button, where the whole button answers.
inline constexpr Rect kAboutBox = {-200, -100, 200, 100};
inline constexpr Point kAboutOkAt = {-170, 70};
inline constexpr Rect kAboutOkHit = {-170, 70, -125, 87};
