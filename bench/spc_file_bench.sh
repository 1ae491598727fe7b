#!/usr/bin/env bash
# `tavimo-cli spc` on a day's recording of 8 controllers at 5 ticks a second
# (432000 lines, 3.5 million values, the bytes `watch --out` writes: local
# time, four decimals, a few unanswered and alarm ticks): wall time and peak
# memory (maximum resident set) of each run, from /usr/bin/time -v. The
# recording is made in a temporary folder and removed afterwards.
#
# Usage: bench/spc_file_bench.sh BUILD_DIR [runs, default 3] [extra spc options...]
set -euo pipefail
build="${1:?usage: spc_file_bench.sh BUILD_DIR [runs] [spc options...]}"
runs="${2:-3}"
shift $(( $# >= 2 ? 2 : 1 ))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

python3 - "$work/day.csv" <<'PY'
import random, sys
from datetime import datetime, timedelta, timezone
random.seed(7)
tz = timezone(timedelta(hours=9))
start = datetime(2026, 12, 12, 0, 0, 0, tzinfo=tz)
ids = range(8)
with open(sys.argv[1], "w", newline="") as f:
    f.write("time," + ",".join(f"ID{i} value [mm],ID{i} judgement" for i in ids) + "\r\n")
    for n in range(24 * 3600 * 5):
        t = start + timedelta(milliseconds=200 * n)
        cells = []
        for i in ids:
            r = random.random()
            if r < 0.001:
                cells.append(",-")
            elif r < 0.0015:
                cells.append(f"{0.3 + 0.01 * i:.4f},ALARM")
            else:
                v = random.gauss(0.3 + 0.01 * i, 0.002)
                cells.append(f"{v:.4f},{'HI' if v > 0.36 else 'LO' if v < 0.25 else 'GO'}")
        f.write(t.isoformat(timespec="milliseconds") + "," + ",".join(cells) + "\r\n")
PY
echo "recording: $(wc -l <"$work/day.csv") lines, $(stat -c %s "$work/day.csv") bytes"
for r in $(seq 1 "$runs"); do
  /usr/bin/time -v "$build/app/tavimo-cli" spc "$work/day.csv" --json "$@" >"$work/out.json" 2>"$work/time.txt" || {
    cat "$work/time.txt"; exit 1; }
  wall=$(grep 'Elapsed (wall clock)' "$work/time.txt" | sed 's/.*: //')
  user=$(grep 'User time' "$work/time.txt" | sed 's/.*: //')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | sed 's/.*: //')
  sys=$(grep "System time" "$work/time.txt" | sed "s/.*: //")
  echo "run $r: wall $wall, user ${user} s, system ${sys} s, peak memory $((rss / 1024)) MB"
done
echo "output: $(wc -l <"$work/out.json") JSON lines, $(stat -c %s "$work/out.json") bytes"
