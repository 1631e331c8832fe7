#include "resolution_dialog.h"

int16_t SelectedResolution;

void ResolutionDialog() {}
