// The start menu panel: opening, drawing, closing and the click test.
#pragma once

extern bool MenuOpen;
extern bool ProgramsOpen;
