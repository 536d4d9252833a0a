// The sequence fuzzer's session as a plain program: each input file named on the command line is
// decoded and carried out once, as the fuzzer does, with its script and trace as the environment
// asks (SEQUENCE_SCRIPT, SEQUENCE_TRACE). The host build runs it to compare with replay_winsim.
//   sequence_input INPUT...
//   sequence_input --scripts DIR INPUT...   each input's script to DIR/NAME.script, NAME the
//                                           input's file name
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sequence_input INPUT...\n");
    return 2;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  int first = 1;
  const char* scripts = nullptr;
  if (std::strcmp(argv[1], "--scripts") == 0 && argc > 3) {
    scripts = argv[2];
    first = 3;
  }
  for (int at = first; at < argc; ++at) {
    if (scripts != nullptr) {
      std::string name = argv[at];
      name = name.substr(name.find_last_of('/') + 1);
      setenv("SEQUENCE_SCRIPT", (std::string(scripts) + "/" + name + ".script").c_str(), 1);
    }
    std::ifstream file(argv[at], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[at]);
      return 2;
    }
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  return 0;
}
