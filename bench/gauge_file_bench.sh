#!/usr/bin/env bash
# `tavimo-cli gauge type1 --html` on a day's recording of one controller at
# 5 ticks a second (432000 lines, the bytes `watch --out` writes, a few
# unanswered and alarm ticks): wall time and peak memory (maximum resident
# set) of each run, from /usr/bin/time -v; the readings are summed as they
# come and the run chart kept bounded, so memory must not follow the length.
# The recording is made in a temporary folder and removed afterwards.
#
# Usage: bench/gauge_file_bench.sh BUILD_DIR [runs, default 3] [days, default 1]
set -euo pipefail
build="${1:?usage: gauge_file_bench.sh BUILD_DIR [runs] [days]}"
runs="${2:-3}"
days="${3:-1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

python3 - "$work/ref.csv" "$days" <<'PY'
import random, sys
from datetime import datetime, timedelta, timezone
random.seed(11)
start = datetime(2026, 12, 12, tzinfo=timezone(timedelta(hours=9)))
step = timedelta(milliseconds=200)
with open(sys.argv[1], "w", newline="") as out:
    out.write("time,ID0 value [mm],ID0 judgement\r\n")
    for k in range(int(sys.argv[2]) * 432000):
        when = (start + k * step).isoformat(timespec="milliseconds")
        u = random.random()
        cell = ",-" if u < 0.001 else "5.0000,ALARM" if u < 0.0015 else f"{random.gauss(5.002, 0.001):.4f},GO"
        out.write(f"{when},{cell}\r\n")
PY
echo "recording: $(wc -l <"$work/ref.csv") lines, $(stat -c %s "$work/ref.csv") bytes"
for r in $(seq 1 "$runs"); do
  /usr/bin/time -v "$build/app/tavimo-cli" gauge type1 "$work/ref.csv" --id 0 --ref 5 --tol 0.1 --json \
    --html "$work/type1.html" >"$work/out.json" 2>"$work/time.txt" || { cat "$work/time.txt"; exit 1; }
  wall=$(grep 'Elapsed (wall clock)' "$work/time.txt" | sed 's/.*: //')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | sed 's/.*: //')
  echo "run $r: wall $wall, peak memory $((rss / 1024)) MB, report $(stat -c %s "$work/type1.html") bytes"
done
cat "$work/out.json"
