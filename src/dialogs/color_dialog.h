// The background colour dialog, "Farba pozadia".
#pragma once

// Picks DesktopColor among the sixteen; OK with a new colour repaints the
// desktop and stores it in config.cfg, "Zrusit" brings the old one back.
void ColorDialog();
// The mark around DesktopColor's swatch, in the face's grey; none for a
// colour beyond 0..15.
void EraseColorMark();
// The mark in black, then a wait for the left button's release.
void DrawColorMark();
