#!/usr/bin/env bash
# Plays the city headless for MINUTES of real time with random input from SEED: keys held
# and released, both axes, mouse motion, touches, clicks on every button of the scene
# (one that is inactive at the time ignores it, as on screen) and pointer presses.
# Usage: scripts/soak.sh MINUTES [SEED]      (not part of CI)
#
# The time is spent in runs of at most 5 minutes and 6 hours of game time each (a script is
# read whole, so one endless run is not possible); each run gets the next seed, the same data
# folder, and as much game time as fits its share at the pace of the run before.
# The resident memory of the running game is sampled every 30 s. It fails on any "error:"
# line, on a run that crashes or exits non-zero, and on memory that grows within a run by
# more than ZAV_SOAK_GROWTH_MB (default 64) beyond its first sample.
# Everything is kept in build/soak/: each run's script and log, and samples.txt.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MINUTES="${1:?usage: scripts/soak.sh MINUTES [SEED]}"
SEED="${2:-1}"
GROWTH_MB="${ZAV_SOAK_GROWTH_MB:-64}"
SCENE=content/scenes/city.json
# ZAV_SOAK_BINARY: soak that program instead of building preset default.
if [ -z "${ZAV_SOAK_BINARY:-}" ]; then "$ROOT/scripts/build.sh" default >/dev/null; fi
cd "$ROOT"
OUT=build/soak
rm -rf "$OUT"
mkdir -p "$OUT"
# The game saves with a flush to disk at every coin event: on a busy disk that, not the game,
# would set the pace. Keep the data folder in memory when we can.
if [ -w /dev/shm ]; then DATA=$(mktemp -d /dev/shm/zav-soak-XXXXXX); else DATA="$OUT/data"; mkdir -p "$DATA"; fi
trap 'rm -rf "$DATA"' EXIT
# A copy, so that rebuilding during a soak changes nothing under it.
cp "${ZAV_SOAK_BINARY:-build/default/app/zav}" "$OUT/zav"
ZAV="$OUT/zav"

# Writes a random script of SECONDS of game time from SEED to FILE.
generate() {
  python3 - "$SCENE" "$1" "$2" "$3" <<'EOF'
import json, random, sys
scene, seed, seconds, out = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
buttons, pointers = [], []
def expand(objs):
    # A template entry stands for the template file's objects (content/FILE); a template of
    # one object may rename it and add children.
    for o in objs:
        if "template" not in o:
            yield o
            continue
        t = json.load(open("content/" + o["template"]))
        t = t if isinstance(t, list) else [t]
        if len(t) == 1:
            one = dict(t[0])
            if "name" in o: one["name"] = o["name"]
            one["children"] = one.get("children", []) + o.get("children", [])
            one["components"] = one.get("components", []) + o.get("components", [])
            t = [one]
        yield from expand(t)
def walk(objs, prefix):
    for o in expand(objs):
        path = prefix + o["name"]
        types = {c.get("type") for c in o.get("components", [])}
        if "Button" in types: buttons.append(path)
        if "PointerEvents" in types: pointers.append(path)
        walk(o.get("children", []), path + "/")
walk(json.load(open(scene))["objects"], "")
def q(p): return '"%s"' % p if " " in p else p
r = random.Random(seed)
keys = ["W", "A", "S", "D", "R", "Return", "LeftShift", "Escape", "Space"]
events = []  # (time, text)
t = 0.5
while t < seconds:
    k = r.random()
    if k < 0.25:
        key = r.choice(keys)
        events.append((t, "key down " + key))
        events.append((t + r.uniform(0.05, 4), "key up " + key))
    elif k < 0.5:
        events.append((t, "axis %s %.2f" % (r.choice(["Horizontal", "Vertical"]), r.uniform(-1, 1))))
    elif k < 0.7 and buttons:
        events.append((t, "click " + q(r.choice(buttons))))
    elif k < 0.8 and pointers:
        p = q(r.choice(pointers))
        events.append((t, "pointer down " + p))
        events.append((t + r.uniform(0.05, 3), "pointer up " + p))
    elif k < 0.92:
        x, y = r.uniform(0, 1280), r.uniform(0, 720)
        events.append((t, "touch began %.0f %.0f" % (x, y)))
        u = t
        for _ in range(r.randint(0, 6)):
            u += r.uniform(0.02, 0.3)
            dx, dy = r.uniform(-40, 40), r.uniform(-40, 40)
            x, y = x + dx, y + dy
            events.append((u, "touch moved %.0f %.0f %.0f %.0f" % (x, y, dx, dy)))
        events.append((u + 0.05, "touch %s %.0f %.0f" % (r.choice(["ended", "ended", "cancelled"]), x, y)))
    else:
        events.append((t, "mouse %.0f %.0f" % (r.uniform(-30, 30), r.uniform(-30, 30))))
    t += r.expovariate(1 / 1.5)
events.sort(key=lambda e: e[0])
with open(out, "w") as f:
    f.write("# soak input, seed %d\n" % seed)
    for when, text in events:
        if when < seconds:
            f.write("at %.3f %s\n" % (when, text))
print(len(buttons), len(pointers), len(events))
EOF
}

rss_mb() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || true; }

# Speed of the city with random input, in game seconds per real second.
generate "$SEED" 600 "$OUT/calibrate.txt" >/dev/null
start=$(date +%s.%N)
"$ZAV" run "$SCENE" --script "$OUT/calibrate.txt" --seconds 600 --data-dir "$DATA" --seed "$SEED" >"$OUT/calibrate.log"
speed=$(echo "600 / ($(date +%s.%N) - $start)" | bc -l)
printf 'soak: %s minutes from seed %s; the city runs %.0fx real time\n' "$MINUTES" "$SEED" "$speed"

total=$((MINUTES * 60))
began=$(date +%s)
run=0
failed=0
echo "# run  real-seconds  rss-MB" >"$OUT/samples.txt"
while (( $(date +%s) - began < total )); do
  left=$((total - ($(date +%s) - began)))
  share=$((left < 300 ? left : 300))
  game=$(printf '%.0f' "$(echo "$share * $speed * 0.9" | bc -l)")
  # At most 6 hours of game time a run: the runner looks at every line of its script each frame.
  game=$((game < 21600 ? game : 21600))
  ((game >= 10)) || break
  run=$((run + 1))
  seed=$((SEED + run))
  script="$OUT/run$run.txt"
  read -r nb np ne < <(generate "$seed" "$game" "$script")
  "$ZAV" run "$SCENE" --script "$script" --seconds "$game" --data-dir "$DATA" --seed "$seed" >"$OUT/run$run.log" 2>&1 &
  pid=$!
  t0=$(date +%s)
  first=""
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
    m=$(rss_mb "$pid")
    [ -n "$m" ] || break
    echo "$run $(( $(date +%s) - t0 )) $m" >>"$OUT/samples.txt"
    [ -n "$first" ] || first=$m
    peak=$(echo "if ($m > $peak) $m else $peak" | bc -l)
  done
  rc=0
  wait "$pid" || rc=$?
  # The next run's length from this one's pace (a longer script costs a little more per frame).
  took=$(( $(date +%s) - t0 ))
  if ((rc == 0 && took > 0)); then speed=$(echo "$game / $took" | bc -l); fi
  errors=$(grep -c '^error:' "$OUT/run$run.log" || true)
  warnings=$(grep -c '^warning:' "$OUT/run$run.log" || true)
  growth=$(echo "${peak:-0} - ${first:-0}" | bc -l)
  printf 'run %d: seed %d, %d game s (%d events, %d buttons, %d pointer targets), exit %d, rss first %s MB peak %s MB, %d error lines, %d warnings\n' \
    "$run" "$seed" "$game" "$ne" "$nb" "$np" "$rc" "${first:-?}" "$peak" "$errors" "$warnings"
  if ((rc != 0)); then
    echo "  FAILED: exit $rc"; tail -3 "$OUT/run$run.log" | sed 's/^/  /'; failed=1
  fi
  if ((errors > 0)); then
    echo "  FAILED: error lines:"; grep '^error:' "$OUT/run$run.log" | sort | uniq -c | sort -rn | head -5 | sed 's/^/  /'; failed=1
  fi
  if [ -n "$first" ] && (( $(echo "$growth > $GROWTH_MB" | bc -l) )); then
    echo "  FAILED: memory grew by $growth MB (bound $GROWTH_MB MB)"; failed=1
  fi
done
echo "soak: $run runs; samples in $OUT/samples.txt"
exit "$failed"
