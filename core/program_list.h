// The four program slots and their joined, stored form.
#pragma once

// Rebuilds ProgramsToRun from the non-empty slots, each followed by ';'.
void JoinProgramSlots();
// Refills the slots from ProgramsToRun: tokens between runs of ';', at most four.
void SplitProgramsToRun();
