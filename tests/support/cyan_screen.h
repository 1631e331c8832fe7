// A screen for tests that draw with the graphics service directly: the test
// host in use, the graphics open and every pixel cyan, a colour that no
// drawing under test uses where it is looked at.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "test_host.h"

inline constexpr int16_t kCyanScreen = 3;

inline void OpenCyanScreen(TestHost& host) {
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  SetFillStyle(SolidFill, kCyanScreen);
  Bar(0, 0, GetMaxX(), GetMaxY());
}
