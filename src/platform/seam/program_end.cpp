#include "platform/seam/program_end.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A fixed list: registering costs no allocation, and an end that comes when
// memory has run out still runs it.
struct ProgramEnd {
  ProgramEndProcedure procedures[kProgramEndProcedures] = {};
  int count = 0;
  int finished = 0;
} program_end;

}  // namespace

void AtProgramEnd(ProgramEndProcedure procedure) {
  // One that has run already while the others still run counts again: what
  // it finished has begun anew.
  ProgramEndProcedure* end = program_end.procedures + program_end.count;
  if (std::find(program_end.procedures + program_end.finished, end, procedure) != end) return;
  // More than the list holds is a fault of ours, found by any test that ends.
  if (program_end.count == kProgramEndProcedures) std::abort();
  *end = procedure;
  ++program_end.count;
}

void FinishProgram(std::optional<int> exit_code) {
  // Each is counted finished before it runs: an end that comes while one runs
  // (a signal, a run-time error) goes on with the next.
  while (program_end.finished < program_end.count)
    program_end.procedures[program_end.finished++](exit_code);
  // An end that came back (a test's host throws instead of ending) starts afresh.
  program_end = ProgramEnd{};
}
