// Runs winsim's own tests; probes run as programs of their own, and the program module is there
// for the tests that start the program. What winsim finds wrong in a session fails the test.
#include <gtest/gtest.h>

#include "winsim/desktop.h"
#include "winsim/program.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  winsim::SetProgram(HALTIX_PROGRAM_MODULE, HALTIX_RES_PATH);
  winsim::OnFailure([](const std::string& failure) { ADD_FAILURE() << "winsim: " << failure; });
  return RUN_ALL_TESTS();
}
