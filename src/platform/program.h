// Ending the program.
#pragma once

[[noreturn]] void Halt(int exit_code);
