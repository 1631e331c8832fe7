// The dialogs are laid out relative to the screen's centre: their tables
// hold offsets from (CenterX, CenterY), turned into screen positions here.
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/geometry.h"

Rect AtCentre(const Rect& r);
Point AtCentre(const Point& p);

// Text with its top-left corner at `at`, in the style and colour set.
void OutTextAt(const Point& at, std::string_view text);
// A solid bar over r.
void FillRect(const Rect& r, int16_t color);
// A line from (x1, y1) to (x2, y2).
void DrawRule(const Rect& r, int16_t color);
// The outline around the chosen entry, given from the centre, in the face
// colour or in black. With none chosen (a null mark) nothing is drawn, though
// the colour is set and the pointer hidden and shown all the same. Drawing
// then waits for the left button's release.
void EraseMark(const Rect* mark);
void DrawMark(const Rect* mark);
// The raised box, its red title strip and the white title, all given from the centre.
void DrawDialogFrame(const Rect& frame, const Rect& title_strip, const Point& title_at,
                     std::string_view title);
