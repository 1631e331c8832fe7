#include "startmenu/start_menu.h"

#include "desktop/bevel.h"
#include "desktop/push_buttons.h"
#include "desktop/shell_state.h"
#include "desktop/start_button.h"
#include "desktop/wait_for_release.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

bool MenuOpen;
bool ProgramsOpen;

namespace {

// A coordinate as the layout gives it: a plain value, or the screen's last
// column or row less an offset, turned into pixels when it is used.
struct Coord {
  int16_t value;
  bool from_max;
};
constexpr Coord At(int16_t value) {
  return {value, false};
}
constexpr Coord MaxLess(int16_t offset) {
  return {offset, true};
}
constexpr Coord kMax = MaxLess(0);

struct ScreenRect {
  Coord x1, y1, x2, y2;
};

int16_t Resolve(Coord c, int16_t max) {
  return c.from_max ? static_cast<int16_t>(max - c.value) : c.value;
}
Rect Resolve(const ScreenRect& r) {
  return {Resolve(r.x1, GetMaxX()), Resolve(r.y1, GetMaxY()), Resolve(r.x2, GetMaxX()),
          Resolve(r.y2, GetMaxY())};
}

constexpr ScreenRect kPanel = {At(4), MaxLess(135), At(125), MaxLess(17)};
constexpr ScreenRect kProgramsMenu = {At(128), MaxLess(150), At(250), MaxLess(40)};

// The separator between the first two entries: white above black.
struct SeparatorLine {
  int16_t x1, x2, up, color;
};
constexpr SeparatorLine kSeparator[] = {{8, 120, 111, 15}, {8, 120, 110, 0}};

// The panel's bottom rows lie on the taskbar's top; closing puts them back,
// bottom up: two grey rows and the white edge.
struct TaskbarRow {
  int16_t up, color;
};
constexpr TaskbarRow kCoveredTaskbarRows[] = {{17, 7}, {18, 7}, {19, 15}};

// Together these cover the screen outside the menu, tried in this order.
// Left uncovered on purpose, so clicks there never close the menu: the
// columns x 0 to 3 beside the panel and the start button, the start button
// and the two rows below it.
constexpr ScreenRect kDismissWithoutPrograms[] = {
    {At(0), At(0), kMax, MaxLess(136)},          // above the panel
    {At(126), MaxLess(135), kMax, MaxLess(17)},  // right of the panel
    {At(47), MaxLess(16), kMax, kMax},           // the taskbar right of the start button
};
// With the submenu shown, also the columns x 126 and 127 beside the panel
// and the taskbar from x 47 to the separator at x 50 and 51 never close it.
constexpr ScreenRect kDismissWithPrograms[] = {
    {At(0), At(0), At(127), MaxLess(136)},  // above the panel
    {At(128), At(0), kMax, MaxLess(151)},   // above the submenu and right of it
    {At(251), MaxLess(150), kMax, kMax},    // right of the submenu
    {At(126), MaxLess(39), At(250), kMax},  // below the submenu
    {At(52), MaxLess(16), At(125), kMax},   // the taskbar under the panel
};

// Closes the menu at the first rectangle that holds the click.
template <std::size_t N>
void DismissIfIn(const ScreenRect (&rects)[N]) {
  for (const ScreenRect& r : rects)
    if (MouseIn(Resolve(r))) {
      CloseStartMenu();
      return;
    }
}

}  // namespace

int16_t AboveMaxY(int16_t up) {
  return static_cast<int16_t>(GetMaxY() - up);
}

const StartMenuEntry& StartMenuEntryAt(int k) {
  return kStartMenuEntries[k - 1];
}

Rect StartMenuEntryRect(int k) {
  const int16_t top = AboveMaxY(StartMenuEntryAt(k).up);
  return {kEntryLeft, top, kEntryRight, static_cast<int16_t>(top + kEntryHeight)};
}

Rect StartMenuPanelRect() {
  return Resolve(kPanel);
}
Rect ProgramsMenuRect() {
  return Resolve(kProgramsMenu);
}

void DrawStartMenu() {
  const Rect panel = StartMenuPanelRect();
  SetFillStyle(SolidFill, 7);
  // The grey grows upwards out of the taskbar, one row a millisecond.
  for (int16_t y = panel.y2; y >= panel.y1; --y) {
    Bar(panel.x1, y, panel.x2, panel.y2);
    Delay(1);
  }
  RaisedPanel(panel);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const StartMenuEntry& e : kStartMenuEntries)
    OutTextXY(kEntryLabelX, AboveMaxY(e.up), e.label);
  for (const SeparatorLine& s : kSeparator) {
    SetColor(s.color);
    Line(s.x1, AboveMaxY(s.up), s.x2, AboveMaxY(s.up));
  }
  // Blue, not the black of the labels.
  for (const StartMenuEntry& e : kStartMenuEntries)
    if (e.arrow) DrawArrowGlyph(kEntryArrowX, AboveMaxY(e.up) + kEntryArrowDown, 1);
}

void OpenStartMenu() {
  if (!MouseIn(StartButtonRect())) return;
  // The button shows pressed at once and stays so while the menu is open.
  MouseHide();
  DrawStartButton(kButtonPressed);
  MouseShow();
  MenuOpen = true;
  // The panel comes only with the release; holding the button holds the shell.
  WaitForRelease();
  MouseHide();
  DrawStartMenu();
  MouseShow();
}

void CloseStartMenu() {
  // Nothing changes on the screen before the button is up.
  WaitForRelease();
  MouseHide();
  DrawStartButton(kButtonRaised);
  SetFillStyle(SolidFill, DesktopColor);
  const Rect panel = StartMenuPanelRect();
  Bar(panel.x1, panel.y1, panel.x2, panel.y2);
  if (ProgramsOpen) {
    const Rect programs = ProgramsMenuRect();
    Bar(programs.x1, programs.y1, programs.x2, programs.y2);
  }
  for (const TaskbarRow& row : kCoveredTaskbarRows) {
    SetColor(row.color);
    Line(panel.x1, AboveMaxY(row.up), panel.x2, AboveMaxY(row.up));
  }
  MouseShow();
  ProgramsOpen = false;
  MenuOpen = false;
  // The entry highlighted last is remembered: the next opening unhighlights it first.
}

void CheckMenuDismiss() {
  if (!ProgramsOpen) DismissIfIn(kDismissWithoutPrograms);
  // Read afresh; closing above has cleared it, so the menu closes at most once.
  if (ProgramsOpen) DismissIfIn(kDismissWithPrograms);
}
