// Waiting for the left button to come up, as every push button, menu entry
// and mark does after its press.
#pragma once

// Polls the button without reading the pointer: the choice was made on the
// press, and the release may happen anywhere.
void WaitForRelease();
