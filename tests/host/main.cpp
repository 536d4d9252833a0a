// Runs the host tests with winsim pointed at the program module and its compiled resources; what
// winsim finds wrong in a test's session fails that test.
#include <gtest/gtest.h>

#include "winsim/desktop.h"
#include "winsim/program.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  winsim::SetProgram(HALTIX_PROGRAM_MODULE, HALTIX_RES_PATH);
  winsim::OnFailure([](const std::string& failure) { ADD_FAILURE() << "winsim: " << failure; });
  return RUN_ALL_TESTS();
}
