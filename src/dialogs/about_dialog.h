// The About dialog, "O firme R.O.V. software".
#pragma once

void AboutDialog();
