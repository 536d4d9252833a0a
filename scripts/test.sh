#!/usr/bin/env bash
# The one test command: installs what is missing, builds both builds, runs every test.
#   host tests (winsim) under AddressSanitizer and UBSan, short fuzz runs and the program's lines
#   their kept corpus reaches, the checks on the finished binaries, and the real Haltix95.exe and
#   HaltixDLL.dll under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/setup.sh

echo "== the layout: includes run one way"
bash tests/layout/check-includes.sh

echo "== host build and tests (winsim, ASan + UBSan)"
cmake -S . -B build/host -DCMAKE_BUILD_TYPE=Debug -DHALTIX_SANITIZE=ON -DHALTIX_WERROR=ON >/dev/null
cmake --build build/host -j"$jobs"
ctest --test-dir build/host --output-on-failure -j"$jobs"

echo "== fuzzing (30 s per target on every core from the kept corpus in tests/fuzz/corpus and the seeds in tests/fuzz/seeds; what it found replayed under ASan + UBSan; the program's lines the corpus reaches)"
# The fast build fuzzes, the sanitized one replays every input, the coverage one counts the lines
# that the kept corpus and the seeds reach, and fails on one that tests/fuzz/uncovered.txt does
# not list with its reason.
for kind in fast sanitized coverage; do
  bash tests/fuzz/build.sh "$kind" "$jobs"
done
bash tests/fuzz/run.sh build/fuzz build/fuzz-sanitized 30 "$jobs"
bash tests/fuzz/coverage.sh build/fuzz-coverage "$jobs"

echo "== Windows build and the checks on its binaries"
# shellcheck source=scripts/lib.sh
. scripts/lib.sh
win32_build build/win32
bash tests/binary/check-exe.sh build/win32
bash tests/companion16/check.sh build/win32

echo "== the real program under Wine"
bash tests/wine/run-tests.sh build/win32
bash tests/wine/exit-tests.sh build/win32
bash tests/wine/tray-click-tests.sh build/win32
bash tests/wine/dialog-shell-tests.sh build/win32
bash tests/wine/dialog-timed-tests.sh build/win32
bash tests/wine/file-dialog-tests.sh build/win32
bash tests/wine/watch-tests.sh build/win32

echo "== one session, two platforms: the sequence fuzzer's seeds and the host sessions replayed on winsim and on the real program under Wine, compared step by step (docs/wine-differences.md)"
bash tests/replay/compare-run.sh build/host build/win32 seeds
bash tests/replay/compare-run.sh build/host build/win32 sessions

echo "== the release: reproducible from fresh trees, the zip, the floppy and CD images, the floppy on a PC and its program under Wine, the install and removal by its INF under Wine"
bash tests/release/reproducible.sh build/win32
bash tests/release/check.sh build/win32
bash tests/release/boot-check.sh build/release/haltix95.img
bash tests/release/wine-check.sh build/win32 build/release/haltix95.img
bash tests/release/install-check.sh build/win32 build/release
