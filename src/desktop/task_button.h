// The taskbar entry of an open dialog.
#pragma once

#include <string_view>

// A pressed entry with the dialog's title; leaves SmallFont size 4 selected.
void ShowTaskButton(std::string_view title);
// A plain grey bar in its place. It covers the separator at x 50 and 51,
// which nothing redraws: once a dialog has closed, the separator stays gone.
void RemoveTaskButton();
