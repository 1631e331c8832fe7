#include "clock_menu.h"

// A stand-in until the clock menu lands: it returns at once.
void ClockMenu() {}
