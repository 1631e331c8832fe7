#include "startmenu/tracking.h"

#include <string_view>

#include "desktop/bevel.h"
#include "desktop/menu_entry.h"
#include "desktop/push_buttons.h"
#include "desktop/shell_call.h"
#include "desktop/shell_state.h"
#include "desktop/wait_for_release.h"
#include "dialogs/about_dialog.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"
#include "startmenu/start_menu.h"

int16_t HighlightedItem;
bool QuitRequested;

namespace {

constexpr int kAboutEntry = 1;
constexpr int kProgramsEntry = 2;
constexpr int kShutDownEntry = 5;

// Resting this many polls on "Programy" opens the submenu, a millisecond
// each while the pointer stays on it: about a second.
constexpr int kHoverPolls = 1000;
// The submenu's wipe starts with its left part and widens to its right edge.
constexpr int16_t kWipeFirstRight = 200;

// The submenu's rows, only drawn: they answer nothing.
struct ProgramsRow {
  std::string_view text;
  int16_t up;
};
constexpr int16_t kProgramsRowX = 135;
constexpr ProgramsRow kProgramsRows[] = {
    {"Obrazkar 1.0", 140}, {"Zapisnik", 120},      {"Pisarik 2000", 100},
    {"Stav systemu", 80},  {"Spravca diskov", 60},
};

bool HasEntry(int k) {
  return k >= 1 && k <= kStartMenuEntryCount;
}

// Entry k in one of its looks; the arrow follows the label, blue only when
// the entry is normal.
void DrawEntry(int k, EntryState state) {
  const StartMenuEntry& e = StartMenuEntryAt(k);
  const Rect r = StartMenuEntryRect(k);
  DrawMenuEntry(r, e.label, kEntryLabelX, r.y1, state);
  if (!e.arrow) return;
  const int16_t shift = state == EntryState::kPressed ? 1 : 0;
  DrawArrowGlyph(kEntryArrowX + shift, r.y1 + kEntryArrowDown + shift,
                 state == EntryState::kNormal ? 1 : 15);
}

// The same, with the pointer hidden around it.
void ShowEntry(int k, EntryState state) {
  MouseHide();
  DrawEntry(k, state);
  MouseShow();
}

void EraseProgramsMenu() {
  const Rect programs = ProgramsMenuRect();
  SetFillStyle(SolidFill, DesktopColor);
  Bar(programs.x1, programs.y1, programs.x2, programs.y2);
}

// "O firme R.O.V.", "Nastavenia", "Napoveda" and "Vypnut R.O.V. OS": a press
// chooses, the menu closes on the release, then the entry acts.
void TrackChoiceEntry(int k) {
  UnhighlightItem();
  HighlightedItem = k;
  MouseHide();
  DrawEntry(k, EntryState::kHighlighted);
  if (ProgramsOpen) EraseProgramsMenu();
  MouseShow();
  ProgramsOpen = false;
  const Rect r = StartMenuEntryRect(k);
  do {
    MouseGetPos(MouseX, MouseY);
    if (LeftButtonDown()) {
      ShowEntry(k, EntryState::kPressed);
      ShellCall(CloseStartMenu);
      // "Nastavenia" and "Napoveda" start nothing in this release.
      if (k == kAboutEntry) ShellCall(AboutDialog);
      if (k == kShutDownEntry) QuitRequested = true;
    }
  } while (MouseIn(r) && MenuOpen);
}

// The submenu comes after the hover delay and always ends complete, even
// when the pointer has left "Programy" meanwhile.
void OpenProgramsMenu(const Rect& entry) {
  // A fixed count of polls: leaving only skips their delays.
  MouseCountLooks(kHoverPolls);
  for (int poll = 0; poll < kHoverPolls; ++poll) {
    MouseGetPos(MouseX, MouseY);
    if (MouseIn(entry)) Delay(1);
  }
  const Rect programs = ProgramsMenuRect();
  SetFillStyle(SolidFill, 7);
  // The wipe shows only while the pointer stays on the entry; the pointer
  // is shown between its steps.
  MouseCountLooks(static_cast<int16_t>(programs.x2 - kWipeFirstRight + 1));
  for (int16_t x2 = kWipeFirstRight; x2 <= programs.x2; ++x2) {
    MouseGetPos(MouseX, MouseY);
    if (MouseIn(entry)) {
      MouseHide();
      Bar(programs.x1, programs.y1, x2, programs.y2);
      MouseShow();
      Delay(1);
    }
  }
  MouseHide();
  RaisedPanel(programs);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const ProgramsRow& row : kProgramsRows)
    OutTextXY(kProgramsRowX, AboveMaxY(row.up), row.text);
  MouseShow();
}

// "Programy": the submenu opens on resting; a click only shows the entry
// pressed while the button is held.
void TrackProgramsEntry() {
  UnhighlightItem();
  HighlightedItem = kProgramsEntry;
  ShowEntry(kProgramsEntry, EntryState::kHighlighted);
  ProgramsOpen = true;
  const Rect r = StartMenuEntryRect(kProgramsEntry);
  OpenProgramsMenu(r);
  do {
    MouseGetPos(MouseX, MouseY);
    if (LeftButtonDown()) {
      ShowEntry(kProgramsEntry, EntryState::kPressed);
      WaitForRelease();
      ShowEntry(kProgramsEntry, EntryState::kHighlighted);
    }
  } while (MouseIn(r) && MenuOpen);
  // The submenu and the highlight stay until another entry or closing removes them.
}

}  // namespace

void UnhighlightItem() {
  MouseHide();
  if (HasEntry(HighlightedItem)) DrawEntry(HighlightedItem, EntryState::kNormal);
  MouseShow();
}

void TrackStartMenu() {
  // Each entry is tested with the position the blocks above it read last.
  // A press is taken in the same look that may already find the pointer on
  // the next entry: once a choice has closed the menu, no later entry may
  // draw over the bare desktop.
  for (int k = 1; k <= kStartMenuEntryCount && MenuOpen; ++k) {
    if (!MouseIn(StartMenuEntryRect(k))) continue;
    if (k == kProgramsEntry)
      TrackProgramsEntry();
    else
      TrackChoiceEntry(k);
  }
}
