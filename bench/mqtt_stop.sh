#!/usr/bin/env bash
# How long `tavimo-cli watch --publish` takes from SIGTERM to its exit when
# the broker is frozen (SIGSTOP: its connection open, nothing read or
# answered) and when it is not there at all, on the paced simulated line of
# 8 controllers at 115200 bit/s. Prints per run the exit status, the
# milliseconds and the MQTT summary line.
#
# Usage: bench/mqtt_stop.sh BUILD_DIR [runs, default 5]
set -euo pipefail
build="${1:?usage: mqtt_stop.sh BUILD_DIR [runs]}"
runs="${2:-5}"
. "$(dirname "$0")/load_common.sh"

port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" >"$work/mosquitto.conf"
/usr/sbin/mosquitto -c "$work/mosquitto.conf" 2>/dev/null &
broker=$!
pids+=("$broker")
start_line

# One run against `url`; `freeze` stops the broker once watch publishes.
run() {
  local what="$1" url="$2" freeze="$3"
  "$build/app/tavimo-cli" --port "$pty" --speed 115200 watch --publish "$url" >"$work/out.txt" 2>"$work/err.txt" &
  local w=$!
  sleep 3
  if [ "$freeze" = yes ]; then kill -STOP "$broker"; sleep 1; fi
  local s e rc=0
  s=$(date +%s%N)
  kill -TERM "$w"
  wait "$w" || rc=$?
  e=$(date +%s%N)
  [ "$freeze" = yes ] && kill -CONT "$broker"
  echo "$what: exit $rc after $(((e - s) / 1000000)) ms; $(grep -o 'MQTT: [0-9]* messages.*' "$work/err.txt" | tail -1)"
}

for _ in $(seq "$runs"); do
  run "frozen broker" "mqtt://127.0.0.1:$port/bench" yes
  run "no broker" "mqtt://127.0.0.1:$(free_port)/bench" no
done
