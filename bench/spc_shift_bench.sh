#!/usr/bin/env bash
# `tavimo-cli spc` on DAYS days of 8 controllers at 5 ticks a second whose
# process shifts after the baseline (432000 lines a day, the bytes `watch
# --out` writes): after the first 1000 ticks every controller's mean moves
# up by 5 sigma, so that nearly every later point breaks rules 1 to 4 (about
# 1.7 million violations per controller and day). Wall time, peak memory
# (maximum resident set, from /usr/bin/time -v) and output size of each
# run: `--json`, the text, `--html` and `--violations all --json`, or only
# the options given after DAYS. The recording is made in a temporary folder
# and removed afterwards.
#
# Usage: bench/spc_shift_bench.sh BUILD_DIR [days, default 3] [spc options...]
# With SPC_SHIFT_RECORDING set, the recording is made there (and kept), or
# read from there when that file exists: one recording for several builds.
set -euo pipefail
build="${1:?usage: spc_shift_bench.sh BUILD_DIR [days] [spc options...]}"
days="${2:-3}"
shift $(( $# >= 2 ? 2 : 1 ))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

csv="${SPC_SHIFT_RECORDING:-$work/shift.csv}"
[ -s "$csv" ] || python3 - "$csv" "$days" <<'PY'
import random, sys
from datetime import datetime, timedelta, timezone
random.seed(11)
tz = timezone(timedelta(hours=9))
start = datetime(2026, 12, 12, 0, 0, 0, tzinfo=tz)
days = int(sys.argv[2])
ids = range(8)
sigma = 0.002
with open(sys.argv[1], "w", newline="") as f:
    f.write("time," + ",".join(f"ID{i} value [mm],ID{i} judgement" for i in ids) + "\r\n")
    gauss = random.gauss
    for n in range(days * 24 * 3600 * 5):
        t = (start + timedelta(milliseconds=200 * n)).isoformat(timespec="milliseconds")
        shift = 5 * sigma if n >= 1000 else 0
        cells = [f"{gauss(0.3 + 0.01 * i + shift, sigma):.4f},GO" for i in ids]
        f.write(t + "," + ",".join(cells) + "\r\n")
PY
echo "recording: $(wc -l <"$csv") lines, $(stat -c %s "$csv") bytes"

run() {
  local name="$1"; shift
  /usr/bin/time -v "$build/app/tavimo-cli" spc "$csv" "$@" >"$work/out" 2>"$work/time.txt" || {
    tail -30 "$work/time.txt"; exit 1; }
  local wall rss user sys
  wall=$(grep 'Elapsed (wall clock)' "$work/time.txt" | sed 's/.*: //')
  user=$(grep 'User time' "$work/time.txt" | sed 's/.*: //')
  sys=$(grep 'System time' "$work/time.txt" | sed 's/.*: //')
  rss=$(grep 'Maximum resident set size' "$work/time.txt" | sed 's/.*: //')
  echo "$name: wall $wall, user ${user} s, system ${sys} s, peak memory $((rss / 1024)) MB, output $(stat -c %s "$work/out") bytes"
}

if [ $# -gt 0 ]; then
  run "spc $*" "$@"
else
  run "spc --json" --json
  run "spc (text)"
  run "spc --html" --html "$work/report.html"
  echo "report: $(stat -c %s "$work/report.html") bytes"
  run "spc --violations all --json" --violations all --json
fi
