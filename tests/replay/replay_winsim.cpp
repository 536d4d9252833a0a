// Carries out a script (tests/replay/FORMAT.md) on winsim and prints its trace:
//   replay_winsim SCRIPT
// Exits 1 when a line cannot be read or winsim reports a step that cannot be done, 2 on usage.
#include <cstdio>
#include <fstream>
#include <string>

#include "player.h"
#include "winsim/desktop.h"
#include "winsim/program.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: replay_winsim SCRIPT\n");
    return 2;
  }
  std::ifstream script(argv[1], std::ios::binary);
  if (!script) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  winsim::SetProgram(HALTIX_PROGRAM_MODULE, HALTIX_RES_PATH);
  int failures = 0;
  winsim::OnFailure([&failures](const std::string& failure) {
    ++failures;
    std::fprintf(stderr, "winsim: %s\n", failure.c_str());
  });
  int status = 0;
  {
    winsim::Desktop pc;
    replay::Player player(pc);
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string error = player.Line(line);
      std::fputs(player.trace().c_str(), stdout);
      player.clearTrace();
      if (!error.empty()) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.c_str());
        status = 1;
        break;
      }
    }
  }
  std::fflush(stdout);
  return failures > 0 ? 1 : status;
}
