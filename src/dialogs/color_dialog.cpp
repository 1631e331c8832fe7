#include "color_dialog.h"

void ColorDialog() {}
