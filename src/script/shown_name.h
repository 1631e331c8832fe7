// A name from outside (a script, a command line) as a message on a terminal
// shows it: as it is when it is plain printable text, UTF-8 included, and
// otherwise as a quoted script word, so that no control character or escape
// sequence in it ever reaches the terminal.
#pragma once

#include <string>
#include <string_view>

std::string ShownName(std::string_view name);
// Whether text holds a C0 control character or DEL: a line end, a tab, an escape, a NUL.
bool HasControlCharacter(std::string_view text);
