#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, runs ctest.
# Usage: scripts/test.sh [default|asan|tsan|all]   (default: default; all: the three)
# tsan runs only the tests labelled threads (see tests/CMakeLists.txt).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PRESETS=("${1:-default}")
if [ "${PRESETS[0]}" = all ]; then PRESETS=(default asan tsan); fi
for preset in "${PRESETS[@]}"; do
  echo "== $preset =="
  "$ROOT/scripts/build.sh" "$preset"
  (cd "$ROOT" && ctest --preset "$preset" -j "$(nproc)")
done
