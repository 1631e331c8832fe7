// Ending the program: what the session has open is finished, then the host
// ends it with exit_code. Every end the shell comes to, a run-time error too.
#pragma once

[[noreturn]] void Halt(int exit_code);
