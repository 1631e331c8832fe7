// Paths are UTF-8 inside the program and UTF-16 for Windows: a name of any
// script, and a path longer than Windows' old 260 characters (through the
// \\?\ form of a full path).
#pragma once

#include <string>
#include <string_view>

// UTF-8 text as Windows' wide text; empty when it is not valid UTF-8.
std::wstring WideOf(std::string_view utf8);
// The path for Windows' wide calls; empty when it is not valid UTF-8.
std::wstring WidePath(std::string_view utf8);
// A name or path from Windows, as UTF-8.
std::string Utf8Of(std::wstring_view wide);
