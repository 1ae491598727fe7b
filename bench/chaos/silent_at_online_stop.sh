#!/bin/bash
# The stop of `serve` with statistics when the first controller is silent as
# the line goes online (found by the chaos run): SIGTERM a little after
# "online"; prints how long the stop took and the exit status (wanted: under
# 1.5 s, 0). Usage: bench/chaos/silent_at_online_stop.sh [BUILD_DIR] [DELAY_S]
set -u
build=${1:-build/default}
delay=${2:-0.7}
work=$(mktemp -d /tmp/tavimo-silent-stop-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/rec"
printf '[RS232C]\nPORT_NAME=%s/line\nSPEED=1\n[LIVE_DATA]\nRECORD_FILE=%s/rec/line1.csv\n[SPC]\nSUBGROUP=5\n' \
    "$work" "$work" > "$work/line1.conf"
"$build/sim/tavimo-sim" --ids 4,5,6,7 --link "$work/line" --fault silence:id=4:cmd=MD:count=8 > "$work/sim.out" &
sim=$!
for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
"$build/app/tavimo-cli" serve --config "$work/line1.conf" 2> "$work/serve.err" &
serve=$!
for _ in $(seq 200); do grep -q " online on " "$work/serve.err" && break; sleep 0.05; done
sleep "$delay"
t0=$(date +%s.%N)
kill -TERM "$serve"
wait "$serve"
status=$?
t1=$(date +%s.%N)
kill "$sim"
wait "$sim"
printf 'stop took %.2f s, exit status %d\n' "$(echo "$t1 - $t0" | bc)" "$status"
grep -v " runs " "$work/serve.err" | tail -3
