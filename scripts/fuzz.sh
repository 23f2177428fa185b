#!/usr/bin/env bash
# Fuzzes every parser for SECONDS each (default 60): builds preset `fuzz` (clang, libFuzzer,
# ASan + UBSan), then runs each target of tests/fuzz from its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: save preferences script project
#        animation_graph scene; default: all)
# What a run learns stays in build/fuzz/corpus/; a crash leaves its input in build/fuzz/crashes/
# and fails the run. Make each crash a regression input: mend it, then copy the input to
# tests/fuzz/corpus/TARGET/crash-WHAT, which every ctest run replays.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then TARGETS=(save preferences script project animation_graph scene); fi
"$ROOT/scripts/build.sh" fuzz
cd "$ROOT"
# The save and preferences targets write a file per input: keep them in memory when we can.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for name in "${TARGETS[@]}"; do
  work="build/fuzz/corpus/$name"
  crashes="build/fuzz/crashes/$name"
  mkdir -p "$work" "$crashes"
  dict=()
  if [ -f "tests/fuzz/$name.dict" ]; then dict=(-dict="tests/fuzz/$name.dict"); fi
  log="build/fuzz/$name.log"
  echo "== fuzz $name: ${SECONDS_EACH}s =="
  if build/fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${dict[@]}" "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -2 || true
  else
    echo "fuzz $name FAILED (log: $log; inputs in $crashes/):"
    grep -E 'ERROR|runtime error|fuzz check failed|Test unit written' "$log" | head -5 || true
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
