// Holds the shell's reading of config.cfg to the reference rules, for the
// fuzzer and for the test that replays its corpus. Each check gives an
// empty text when the shell agreed, else what went wrong.
#pragma once

#include <string>
#include <string_view>

// The read-integer rules over one token.
std::string CheckIntegerToken(std::string_view token);

// The whole start-up reading: the bytes become config.cfg in the current
// directory and the shell starts with no display. It must stop with the
// graphics error (code 1) and the desktop colour the number gives, or with
// run-time error 106 at the token.
std::string CheckStartupRead(std::string_view file);

// The same with config.cfg left as it stands, read as if it held file: for
// a link to an endless device, as many of its bytes as are read.
std::string CheckStartupReadAsIf(std::string_view file);

// config.cfg as it stands is no file to read (a pipe): start-up must stop at
// the open with access denied, at once.
std::string CheckStartupRefused();
