#!/usr/bin/env bash
# Sets up and builds everything (scripts/setup.sh), then runs every test, and
# the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer.
# Tests that need a window start their own virtual display. Last, the sources'
# formatting is checked (scripts/format.sh --check).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --sanitize

export ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0
status=0
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 300) || status=1

# The sanitizer tree: everything but the tests that drive the whole game binary.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$(nproc)" --timeout 600 -LE e2e) || status=1

./scripts/format.sh --check || status=1
exit $status
