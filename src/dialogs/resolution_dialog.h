// The resolution dialog, "Rozlisenie".
#pragma once

#include <cstdint>

// The mode marked last, 1 to 4; kept from one opening to the next.
extern int16_t SelectedResolution;

void ResolutionDialog();
// The mark around SelectedResolution's entry, in the face's grey; none
// outside 1..4.
void EraseResolutionMark();
// The mark in black, then a wait for the left button's release.
void DrawResolutionMark();
// What OK does with the choice: the screen stays in 640x480 with 16 colours.
void ApplyResolution();
