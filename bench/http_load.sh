#!/usr/bin/env bash
# Ticks per second and CPU of `tavimo-cli watch --json` on a paced simulated
# line of 8 controllers at 115200 bit/s, alone and with `--http` serving 8
# WebSocket clients (bench/ws_latency.py, which also measures the latency
# from a tick's time to its arrival at the clients). The runs alternate
# (rounds), each for SECONDS; CPU is user + system time of the tavimo-cli
# process from /proc, in percent of one core; ticks/s from watch's lines.
#
# Usage: bench/http_load.sh BUILD_DIR [seconds per run, default 60] [rounds, default 2]
set -euo pipefail
build="${1:?usage: http_load.sh BUILD_DIR [seconds] [rounds]}"
seconds="${2:-60}"
rounds="${3:-2}"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/load_common.sh
source "$here/load_common.sh"
start_line

# One run: prints "CPU% ticks/s" of the watch process over `seconds`.
run() {
  local http="$1"
  local args=(--json)
  [ "$http" = yes ] && args+=(--http 127.0.0.1:0)
  "$build/app/tavimo-cli" --port "$pty" --speed 115200 watch "${args[@]}" >"$work/out.txt" 2>"$work/err.txt" &
  local pid=$!
  sleep 3 # going online
  local clients=""
  if [ "$http" = yes ]; then
    local port
    port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/err.txt" | head -1 | sed 's/.*://')
    /usr/bin/python3 "$here/ws_latency.py" "$port" 8 "$seconds" >"$work/ws.txt" &
    clients=$!
    sleep 0.5
  fi
  local figures
  figures=$(measure_watch "$pid" "$seconds")
  [ -n "$clients" ] && wait "$clients"
  kill -INT "$pid"
  wait "$pid" || true
  echo "$figures"
}

for r in $(seq "$rounds"); do
  read -r ca ta < <(run no)
  read -r ch th < <(run yes)
  echo "round $r: watch $ca % CPU, $ta ticks/s; with --http and 8 clients $ch % CPU, $th ticks/s; $(cat "$work/ws.txt")"
done
