#!/usr/bin/env bash
# The worst answer time a Modbus TCP client polling `tavimo-cli watch
# --modbus` 10 times a second sees alone, beside a client sending a 12-byte
# read one byte every 400 ms, and beside one sending a 259-byte write the
# same way (bench/modbus_trickle.py), SECONDS each, on a paced simulated line
# of 8 controllers at 115200 bit/s. Then how watch ends on SIGTERM while the
# writing trickler is mid-frame: its exit status and how long it took.
#
# Usage: bench/modbus_trickle.sh BUILD_DIR [seconds per case, default 30]
set -euo pipefail
build="${1:?usage: modbus_trickle.sh BUILD_DIR [seconds]}"
seconds="${2:-30}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/load_common.sh"

start_line
port=$(free_port)

# watch --modbus in the background, once its server listens; its pid in `watch_pid`.
start_watch() {
  rm -f "$work/err.txt" # no earlier run's lines
  "$build/app/tavimo-cli" --port "$pty" --speed 115200 watch --modbus "127.0.0.1:$port" \
    >"$work/out.txt" 2>"$work/err.txt" &
  watch_pid=$!
  pids+=("$watch_pid")
  for _ in $(seq 300); do
    grep -qs "Modbus server on" "$work/err.txt" && return
    sleep 0.1
  done
  echo "watch --modbus did not start" >&2
  cat "$work/err.txt" >&2
  exit 1
}

start_watch
for mode in alone read write; do
  /usr/bin/python3 "$here/modbus_trickle.py" "$port" "$seconds" "$mode"
done
kill -INT "$watch_pid"
wait "$watch_pid" || true
grep -h "Modbus:" "$work/err.txt" || true

# SIGTERM with the trickler mid-frame.
start_watch
/usr/bin/python3 "$here/modbus_trickle.py" "$port" 60 hold >"$work/hold.txt" &
hold_pid=$!
pids+=("$hold_pid")
until grep -q trickling "$work/hold.txt"; do sleep 0.05; done
t0=$(date +%s.%N)
kill -TERM "$watch_pid"
status=0
wait "$watch_pid" || status=$?
t1=$(date +%s.%N)
kill "$hold_pid" 2>/dev/null || true
awk -v s="$status" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "SIGTERM mid-frame: exit %d after %.2f s\n", s, t1 - t0 }'
grep -h "Modbus:\|ended by signal" "$work/err.txt" || echo "(no Modbus summary)"
