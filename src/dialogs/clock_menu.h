// The clock's context menu: "Nastavit cas" and "Nastavit datum".
#pragma once

// Opens only when the pointer last read lies on the clock face.
void ClockMenu();
