// What the kernel knows about a running process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

// User plus system time of all its threads, in microseconds.
uint64_t CpuMicros(pid_t pid);
// The same summed over the process and every process below it.
uint64_t TreeCpuMicros(pid_t pid);
// Peak resident set size (VmHWM), in KiB; 0 when unknown.
long PeakResidentKiB(pid_t pid);
// Threads the process has now; 0 when unknown.
int ThreadCount(pid_t pid);
// The processes below pid (children, theirs, and so on), now.
std::vector<pid_t> Descendants(pid_t pid);
