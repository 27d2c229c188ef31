// Marks between the steps of the program's start-up, for the start-up profiler in
// bench/ (which measures time, memory and libraries loaded per step). Nothing is
// traced unless a profiler set the hook.
#pragma once

using StartUpStepHook = void (*)(const char* step);

// Called at the end of each start-up step with the step's name; null by default.
extern StartUpStepHook StartUpStepDone;

inline void MarkStartUpStep(const char* step) {
  if (StartUpStepDone) StartUpStepDone(step);
}

// The program from its entry to the end of its message loop: the application
// object, the three forms, the one-time start-up and the loop. Returns 0.
int RunProgram();
