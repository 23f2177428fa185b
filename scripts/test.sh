#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, runs ctest.
# Usage: scripts/test.sh [default|asan|all]   (default: default)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PRESETS=("${1:-default}")
if [ "${PRESETS[0]}" = all ]; then PRESETS=(default asan); fi
for preset in "${PRESETS[@]}"; do
  echo "== $preset =="
  "$ROOT/scripts/build.sh" "$preset"
  (cd "$ROOT" && ctest --preset "$preset" -j "$(nproc)")
done
