// The start menu panel: its layout, opening, drawing, closing and the click
// test that closes it.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "desktop/geometry.h"

extern bool MenuOpen;
extern bool ProgramsOpen;

// The menus' rows are given as up, how far they lie above the screen's last
// row: row MaxY-up.
int16_t AboveMaxY(int16_t up);

// One entry of the panel, numbered 1 to 5 from the top: it covers
// (6, MaxY-up)-(122, MaxY-up+13), its label stands at (8, MaxY-up) and its
// arrow, if it has one, at (118, MaxY-up+3).
struct StartMenuEntry {
  std::string_view label;
  int16_t up;
  bool arrow;
};

inline constexpr StartMenuEntry kStartMenuEntries[] = {
    {"O firme R.O.V.", 130, false},   //
    {"Programy", 100, true},          //
    {"Nastavenia", 80, true},         // an arrow, though it opens nothing
    {"Napoveda", 60, false},          //
    {"Vypnut R.O.V. OS", 40, false},  //
};
inline constexpr int kStartMenuEntryCount = static_cast<int>(std::size(kStartMenuEntries));

inline constexpr int16_t kEntryLeft = 6;
inline constexpr int16_t kEntryRight = 122;
inline constexpr int16_t kEntryHeight = 13;  // bottom row minus top row
inline constexpr int16_t kEntryLabelX = 8;
inline constexpr int16_t kEntryArrowX = 118;
inline constexpr int16_t kEntryArrowDown = 3;  // below the entry's top row

// Entry k, 1 to 5.
const StartMenuEntry& StartMenuEntryAt(int k);
Rect StartMenuEntryRect(int k);
// The grey panel itself, (4, MaxY-135)-(125, MaxY-17).
Rect StartMenuPanelRect();
// Where the Programs submenu is drawn, (128, MaxY-150)-(250, MaxY-40).
Rect ProgramsMenuRect();

// The panel in its normal state, wiped in upwards from the taskbar. Leaves
// the pointer to its caller.
void DrawStartMenu();
// Opens the menu when the click lies on the start button; the panel appears
// once the button has been released.
void OpenStartMenu();
// Waits for the release, then erases the panel and the submenu and raises
// the start button.
void CloseStartMenu();
// Closes the menu when the click lies outside it.
void CheckMenuDismiss();
