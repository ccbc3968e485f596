#!/usr/bin/env bash
# Installs what is missing, builds the test preset and runs every test.
# The exit code is the result. Extra arguments go to ctest (e.g. -R Prefs).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
