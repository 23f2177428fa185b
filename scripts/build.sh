#!/usr/bin/env bash
# Configures and builds one preset (default: "default"). Safe to run again.
# Shows one progress line; the compiler's output goes to build/logs/build-PRESET.log, and its
# last lines are shown when the build fails. ZAV_VERBOSE=1 shows the full output instead.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PRESET="${1:-default}"
"$ROOT/scripts/deps.sh"
cd "$ROOT"
if [ "${ZAV_VERBOSE:-0}" = 1 ]; then
  cmake --preset "$PRESET" >/dev/null
  cmake --build --preset "$PRESET" -j "$(nproc)"
  exit 0
fi
mkdir -p build/logs
LOG="$ROOT/build/logs/build-$PRESET.log"
: >"$LOG"
fail() {
  printf '\n' >&2
  echo "zav: $1 failed (preset $PRESET). From the log ($LOG):" >&2
  # From the first failed step when there is one (ninja names it "FAILED:"), else the end.
  local first
  first=$(grep -n -m 1 '^FAILED:' "$LOG" | cut -d: -f1 || true)
  if [ -n "$first" ]; then tail -n "+$first" "$LOG" | head -n 40; else tail -n 30 "$LOG"; fi | sed 's/^/  | /' >&2
  exit 1
}
cmake --preset "$PRESET" >>"$LOG" 2>&1 || fail "configuring"
# Ninja prints "[done/total] ..." per step: keep only the count, on one line that is rewritten
# on a terminal and printed once (start and end) otherwise.
tty=0; [ -t 1 ] && tty=1
[ "$tty" = 1 ] || echo "zav: building ($PRESET; log: $LOG)"
rc=0
set +e
cmake --build --preset "$PRESET" -j "$(nproc)" 2>&1 | while IFS= read -r line; do
  printf '%s\n' "$line" >>"$LOG"
  if [ "$tty" = 1 ] && [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
    printf '\rzav: building (%s) %s/%s' "$PRESET" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  fi
done
rc=${PIPESTATUS[0]}
set -e
[ "$rc" -eq 0 ] || fail "the build"
if [ "$tty" = 1 ]; then printf '\rzav: built (%s)\033[K\n' "$PRESET"; else echo "zav: built ($PRESET)"; fi
