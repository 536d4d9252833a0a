// Runs the host tests with winsim pointed at the program module and its compiled resources.
#include <gtest/gtest.h>

#include "winsim/program.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  winsim::SetProgram(HALTIX_PROGRAM_MODULE, HALTIX_RES_PATH);
  return RUN_ALL_TESTS();
}
