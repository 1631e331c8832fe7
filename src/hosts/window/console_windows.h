// Where rovos.exe's text goes on Windows. Started from a console (cmd,
// PowerShell, rovos.com) it goes there, and the console's Ctrl+C reaches the
// program. Started from Explorer or a shortcut there is no console: the text
// is kept, and shown in a message box when the program ends, unless the
// window was seen and the end was a normal one. The box's text also goes to
// the debugger's output (OutputDebugString), where tools can read it.
#pragma once

// The window is on the screen: an end with exit code 0 now needs no box.
void ProgramTextSeenInWindow();
// The program ends with code: one other than 0 shows the kept text.
void ProgramEndsWith(int code);
