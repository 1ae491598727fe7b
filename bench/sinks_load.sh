#!/usr/bin/env bash
# CPU of `tavimo-cli watch` with every live sink on (--out, --publish to a
# Mosquitto broker on loopback, --stats) against `watch` alone, on a paced
# simulated line of 8 controllers at 115200 bit/s; and the bytes per hour of
# the recording. The two runs alternate (rounds), each for SECONDS; the CPU
# is user + system time of the tavimo-cli process from /proc, in percent of
# one core.
#
# Usage: bench/sinks_load.sh BUILD_DIR [seconds per run, default 60] [rounds, default 2]
set -euo pipefail
build="${1:?usage: sinks_load.sh BUILD_DIR [seconds] [rounds]}"
seconds="${2:-60}"
rounds="${3:-2}"
. "$(dirname "$0")/load_common.sh"

port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" >"$work/mosquitto.conf"
/usr/sbin/mosquitto -c "$work/mosquitto.conf" 2>/dev/null &
pids+=($!)
# A subscriber, so that the broker really delivers every message.
sleep 0.5
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'bench/#' >/dev/null &
pids+=($!)

start_line

# One run: prints the CPU percent of the watch process over `seconds`.
run() {
  local args=("$@")
  "$build/app/tavimo-cli" --port "$pty" --speed 115200 watch "${args[@]}" >/dev/null 2>"$work/err.txt" &
  local pid=$!
  sleep 2 # going online
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  c1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  t1=$(date +%s.%N)
  kill -INT "$pid"
  wait "$pid" || true
  awk -v c="$((c1 - c0))" -v hz="$tick" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f\n", 100 * c / hz / (t1 - t0) }'
}

alone=()
sinks=()
for r in $(seq "$rounds"); do
  alone+=("$(run)")
  rm -f "$work/rec.csv"
  sinks+=("$(run --out "$work/rec.csv" --publish "mqtt://127.0.0.1:$port/bench" --stats)")
  bytes=$(stat -c %s "$work/rec.csv")
  lines=$(wc -l <"$work/rec.csv")
  echo "round $r: watch ${alone[-1]} %, watch --out --publish --stats ${sinks[-1]} %;" \
    "recording $bytes bytes, $lines lines in ${seconds} s"
done
awk -v a="${alone[*]}" -v s="${sinks[*]}" -v b="$bytes" -v l="$lines" 'BEGIN {
  n = split(a, x, " "); split(s, y, " ");
  for (i = 1; i <= n; i++) { ta += x[i]; ts += y[i] }
  printf "mean CPU: watch %.2f %%, with the sinks %.2f %% (ratio %.2f)\n", ta / n, ts / n, (ta > 0 ? ts / ta : 0)
  # One line per 200 ms tick: 18000 lines an hour.
  printf "recording: %.0f bytes per line, %.0f bytes per hour (%.2f MB/h)\n", b / l, b / l * 18000, b / l * 18000 / 1e6
}'
