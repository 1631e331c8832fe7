// The start menu panel: opening, drawing, closing and the click test.
#pragma once

extern bool MenuOpen;
extern bool ProgramsOpen;

// Opens the menu when the click lies on the start button.
void OpenStartMenu();
// Closes the menu when the click lies outside it.
void CheckMenuDismiss();
