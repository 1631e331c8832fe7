// The About dialog, "O firme R.O.V. software": who made the system and how
// to reach them.
#pragma once

// Modal: returns once OK has been clicked and the dialog erased.
void AboutDialog();
