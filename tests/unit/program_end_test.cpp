// The procedures every end of the program runs: in the order registered,
// each once, however the ends come.
#include "platform/seam/program_end.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string ran;

void First(std::optional<int> code) {
  ran += "first " + (code ? std::to_string(*code) : std::string("-")) + "\n";
}
void Second(std::optional<int>) {
  ran += "second\n";
}
// An end that comes while the procedures run, as a signal or a run-time
// error in the middle of finishing the recording may.
void EndsAgain(std::optional<int>) {
  ran += "ends again\n";
  FinishProgram(9);
}

TEST(ProgramEnd, RunsEachProcedureOnceInTheOrderRegistered) {
  ran.clear();
  AtProgramEnd(First);
  AtProgramEnd(Second);
  AtProgramEnd(First);  // already there
  FinishProgram(0);
  EXPECT_EQ(ran, "first 0\nsecond\n");
  FinishProgram(std::nullopt);
  EXPECT_EQ(ran, "first 0\nsecond\n") << "a second end finds nothing open";
}

TEST(ProgramEnd, AnEndWhileTheyRunGoesOnWithTheNext) {
  ran.clear();
  AtProgramEnd(EndsAgain);
  AtProgramEnd(First);
  AtProgramEnd(Second);
  FinishProgram(std::nullopt);
  EXPECT_EQ(ran, "ends again\nfirst 9\nsecond\n");
}

TEST(ProgramEnd, WhatBeginsAfreshAfterAnEndIsFinishedByTheNext) {
  ran.clear();
  AtProgramEnd(First);
  FinishProgram(1);
  AtProgramEnd(First);
  FinishProgram(2);
  EXPECT_EQ(ran, "first 1\nfirst 2\n");
}

}  // namespace
