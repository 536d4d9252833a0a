// The sequence fuzzer's session as a plain program: each input file named on the command line is
// decoded and carried out once, as the fuzzer does, with its script and trace as the environment
// asks (SEQUENCE_SCRIPT, SEQUENCE_TRACE). The host build runs it to compare with replay_winsim.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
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
  for (int at = 1; at < argc; ++at) {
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
