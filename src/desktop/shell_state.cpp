/*
 * Defines the shell's shared variables; the numbers are 0 until set.
 */
#include "desktop/shell_state.h"

int16_t DesktopColor;
int16_t CenterX;
int16_t CenterY;
TextFile ConfigFile;
