#include "about_dialog.h"

void AboutDialog() {}
