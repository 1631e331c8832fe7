// The state every part of the shell shares, each with the code that sets it.
// It lives here, at the bottom of the shell, so that the menus and dialogs
// that read it never reach up into the start-up that fills it in.
#pragma once

#include <cstdint>

#include "platform/textfile.h"

// The desktop's colour: read from config.cfg at start-up (shell/startup.cpp),
// changed by the colour dialog (dialogs/color_dialog.cpp).
extern int16_t DesktopColor;
// The middle of the screen, which the dialogs are laid out around: set once
// the graphics are up at start-up (shell/startup.cpp).
extern int16_t CenterX;
extern int16_t CenterY;
// config.cfg: read at start-up (shell/startup.cpp), written by the colour
// dialog's OK (dialogs/color_dialog.cpp).
extern TextFile ConfigFile;
