// Steps of an input script for the scripted host, as the tests write them.
#pragma once

#include <string>

inline std::string Move(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// A move and a press, released 50 ms later, at one moment.
inline std::string Click(int x, int y, const char* button = "left") {
  return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
}
inline std::string Wait(int ms) {
  return "wait " + std::to_string(ms) + "\n";
}
// The pointer is moved and rests before a button goes down, as the main loop
// reads the position before it asks for the buttons.
inline std::string At(int x, int y) {
  return Move(x, y) + Wait(20);
}
// A click where the pointer rests, and a moment for the answer.
inline std::string ClickAt(int x, int y, const char* button = "left") {
  return At(x, y) + Click(x, y, button) + Wait(20);
}
// The pointer moved to (x, y), left there for ms.
inline std::string RestAt(int x, int y, int ms) {
  return Move(x, y) + Wait(ms);
}
// A click as a hand makes one: the pointer rests there 100 ms first, and the
// shell has ms to answer.
inline std::string PressAt(int x, int y, int ms, const char* button = "left") {
  return RestAt(x, y, 100) + Click(x, y, button) + Wait(ms);
}
