// open-recorder: stands in for the mail program and the web browser in the Wine checks (a window program with no window).
//
//   open-recorder FILE WHAT   appends the line WHAT to FILE and ends with code 0
//
// The checks register it as the "open" command of the mailto and http protocols, so that FILE
// lists what the shell was asked to open.

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::FILE* file = std::fopen(argv[1], "a");
    if (!file) return 1;
    std::fprintf(file, "%s\n", argv[2]);
    std::fclose(file);
    return 0;
}
