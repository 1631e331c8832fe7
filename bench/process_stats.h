// What the kernel knows about a running process.
#pragma once

#include <sys/types.h>

#include <cstdint>

// User plus system time of all its threads, in microseconds.
uint64_t CpuMicros(pid_t pid);
// Peak resident set size (VmHWM), in KiB; 0 when unknown.
long PeakResidentKiB(pid_t pid);
// Threads the process has now; 0 when unknown.
int ThreadCount(pid_t pid);
