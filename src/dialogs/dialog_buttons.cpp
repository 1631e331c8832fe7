#include "dialog_buttons.h"

bool OkPressed;
bool CancelPressed;
