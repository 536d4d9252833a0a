# The verdict helpers (pass, fail, expect, finish, field) under their old file name: they live in checks.sh.
# shellcheck shell=bash
# Kept for the release checks, which source this file; new scripts source lib.sh and checks.sh.

# shellcheck source=tests/wine/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
