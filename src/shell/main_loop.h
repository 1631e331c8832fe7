// The shell's idle loop.
#pragma once

void MainLoop();
