#!/usr/bin/env bash
# The memory of `tavimo-cli watch --http` while WebSocket clients each send
# one huge message (bench/ws_big_messages.py: 4 clients of 200 MB by
# default) on a paced simulated line of 8 controllers at 115200 bit/s: the
# process's resident memory before (VmRSS), its peak during the clients
# (VmHWM) and after, from /proc, in MB, with what the clients got back.
#
# Usage: bench/ws_memory.sh BUILD_DIR [clients, default 4] [megabytes each, default 200]
set -euo pipefail
build="${1:?usage: ws_memory.sh BUILD_DIR [clients] [megabytes]}"
clients="${2:-4}"
megabytes="${3:-200}"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/load_common.sh
source "$here/load_common.sh"
start_line

kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

"$build/app/tavimo-cli" --port "$pty" --speed 115200 watch --json --http 127.0.0.1:0 >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
pids+=("$pid")
sleep 3 # going online
port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/err.txt" | head -1 | sed 's/.*://')
before=$(kb "$pid" VmRSS)
got=$(/usr/bin/python3 "$here/ws_big_messages.py" "$port" "$clients" "$megabytes")
peak=$(kb "$pid" VmHWM)
after=$(kb "$pid" VmRSS)
kill -INT "$pid"
wait "$pid" || true
awk -v b="$before" -v p="$peak" -v a="$after" -v c="$clients" -v m="$megabytes" \
  'BEGIN { printf "%d clients x %d MB: before %.1f MB, peak %.1f MB, after %.1f MB; ", c, m, b / 1024, p / 1024, a / 1024 }'
echo "$got"
