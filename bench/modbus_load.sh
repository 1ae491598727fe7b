#!/usr/bin/env bash
# Ticks per second and CPU of `tavimo-cli watch` alone against `watch
# --modbus` with 4 Modbus TCP clients (pymodbus) each reading the whole map
# (0..124 and 128..130) 10 times a second, on a paced simulated line of 8
# controllers at 115200 bit/s. The two runs alternate (rounds), each for
# SECONDS; the CPU is user + system time of the tavimo-cli process from
# /proc, in percent of one core; ticks are the lines watch printed meanwhile.
#
# Usage: bench/modbus_load.sh BUILD_DIR [seconds per run, default 60] [rounds, default 2]
set -euo pipefail
build="${1:?usage: modbus_load.sh BUILD_DIR [seconds] [rounds]}"
seconds="${2:-60}"
rounds="${3:-2}"
. "$(dirname "$0")/load_common.sh"

cat >"$work/poll.py" <<'PY'
import sys, time
from pymodbus.client import ModbusTcpClient
c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=5)
while not c.connect():
    time.sleep(0.1)
reads = 0
next_read = time.monotonic()
while True:
    c.read_holding_registers(0, 125, slave=1)
    c.read_input_registers(128, 3, slave=1)
    reads += 1
    next_read += 0.1
    time.sleep(max(0.0, next_read - time.monotonic()))
PY

start_line

# One run: prints "CPU-percent ticks-per-second" of the watch process over
# `seconds`; with a port, 4 clients poll its Modbus server meanwhile.
run() {
  local port="${1:-}"
  local args=()
  [[ -n "$port" ]] && args=(--modbus "127.0.0.1:$port")
  "$build/app/tavimo-cli" --port "$pty" --speed 115200 watch "${args[@]}" >"$work/out.txt" 2>"$work/err.txt" &
  local pid=$!
  local clients=()
  sleep 2 # going online
  if [[ -n "$port" ]]; then
    for _ in 1 2 3 4; do /usr/bin/python3 "$work/poll.py" "$port" & clients+=($!); done
    sleep 1
  fi
  local figures
  figures=$(measure_watch "$pid" "$seconds")
  for c in "${clients[@]}"; do kill "$c"; wait "$c" 2>/dev/null || true; done
  kill -INT "$pid"
  wait "$pid" || true
  echo "$figures"
}

alone=()
served=()
for r in $(seq "$rounds"); do
  alone+=("$(run)")
  port=$(free_port)
  served+=("$(run "$port")")
  grep -h "Modbus:" "$work/err.txt" || true
  echo "round $r: watch ${alone[-1]}; watch --modbus, 4 clients at 10 Hz ${served[-1]} (CPU %, ticks/s)"
done
printf '%s\n' "${alone[@]}" >"$work/alone"
printf '%s\n' "${served[@]}" >"$work/served"
paste "$work/alone" "$work/served" | awk '{ ca += $1; ta += $2; cs += $3; ts += $4; n++ } END {
  printf "mean: watch %.2f %% CPU %.3f ticks/s; with --modbus %.2f %% CPU %.3f ticks/s (CPU ratio %.2f, ticks %+.2f %%)\n",
    ca / n, ta / n, cs / n, ts / n, (ca > 0 ? cs / ca : 0), (ta > 0 ? 100 * (ts - ta) / ta : 0)
}'
