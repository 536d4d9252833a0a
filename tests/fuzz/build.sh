#!/usr/bin/env bash
# Configures and builds one of the three fuzz builds (clang), the same way for every script:
#   bash tests/fuzz/build.sh fast|sanitized|coverage [JOBS]
#   fast       build/fuzz: guided by the program's coverage, no sanitizers (fuzzes)
#   sanitized  build/fuzz-sanitized: AddressSanitizer and UBSan (replays what was found)
#   coverage   build/fuzz-coverage: clang's source coverage in the program, no guidance (measures
#              the lines the corpus reaches)
set -euo pipefail
cd "$(dirname "$0")/../.."
case ${1:-} in
  fast) folder=build/fuzz options=(-DHALTIX_FUZZ_SANITIZE=OFF -DHALTIX_FUZZ_COVERAGE=OFF) ;;
  sanitized) folder=build/fuzz-sanitized options=(-DHALTIX_FUZZ_SANITIZE=ON -DHALTIX_FUZZ_COVERAGE=OFF) ;;
  coverage) folder=build/fuzz-coverage options=(-DHALTIX_FUZZ_SANITIZE=OFF -DHALTIX_FUZZ_COVERAGE=ON) ;;
  *) echo "usage: bash tests/fuzz/build.sh fast|sanitized|coverage [JOBS]" >&2; exit 2 ;;
esac
CC=clang CXX=clang++ cmake -S . -B "$folder" -DHALTIX_FUZZ=ON "${options[@]}" \
    -DHALTIX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$folder" -j"${2:-$(nproc)}"
