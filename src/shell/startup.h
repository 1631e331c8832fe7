// Start-up, configuration and shut-down.
#pragma once

// The program from its start message to its closing one; never returns.
[[noreturn]] void ShellMain();
