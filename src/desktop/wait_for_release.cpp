/*
 * Polls without a pause and returns at once if the button is already up.
 */
#include "desktop/wait_for_release.h"

#include "platform/mouse.h"

void WaitForRelease() {
  while (LeftButtonDown()) {
  }
}
