// The background colour dialog, "Farba pozadia".
#pragma once

void ColorDialog();
