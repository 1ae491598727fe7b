#!/usr/bin/env bash
# CPU and memory of the demo line online, from /proc: `Tavimo --demo` under
# an Xvfb of its own, taken online by a click on its online button (the
# measured-value screen then opens and is watched), or `tavimo-cli --demo
# watch` (measured values, or `--screen wave` waveform samples).
# Prints the RSS every minute, then the CPU used (percent of one core) and
# the RSS growth over the measured time, which starts once the program is
# online.
#
# Usage: bench/demo_load.sh BUILD_DIR gui|cli|cli-wave [seconds, default 600] [display, default :95]
set -euo pipefail
build="${1:?usage: demo_load.sh BUILD_DIR gui|cli|cli-wave [seconds] [display]}"
mode="${2:?usage: demo_load.sh BUILD_DIR gui|cli|cli-wave [seconds] [display]}"
seconds="${3:-600}"
display="${4:-:95}"
. "$(dirname "$0")/load_common.sh"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

# Waits up to 30 s for a visible window whose title matches; prints its id.
wait_window() {
  local title=$1 w
  for _ in $(seq 300); do
    if w=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1) && [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

case "$mode" in
gui)
  command -v xdotool >/dev/null || { echo "needs xdotool"; exit 2; }
  export DISPLAY="$display"
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  "$build/app/gui/Tavimo" --demo >"$work/out.txt" 2>&1 &
  pid=$!
  pids+=("$pid")
  main=$(wait_window '^Tavimo$') || { echo "no main window" >&2; exit 1; }
  sleep 1
  before=$(xdotool search --onlyvisible --name '.' | wc -l)
  # The online button: the first push button of the top bar, right of the
  # three file tool buttons.
  xdotool mousemove --window "$main" 178 58 click 1
  for _ in $(seq 150); do
    [ "$(xdotool search --onlyvisible --name '.' | wc -l)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(xdotool search --onlyvisible --name '.' | wc -l)" -gt "$before" ] ||
    { echo "the measured-value screen did not open: not online" >&2; exit 1; }
  ;;
cli | cli-wave)
  screen=measure
  [ "$mode" = cli-wave ] && screen=wave
  "$build/app/tavimo-cli" --demo watch --screen "$screen" >"$work/out.txt" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do [ "$(wc -l <"$work/out.txt")" -ge 2 ] && break; sleep 0.1; done
  [ "$(wc -l <"$work/out.txt")" -ge 2 ] || { echo "watch printed no values" >&2; exit 1; }
  ;;
*)
  echo "mode: gui, cli or cli-wave" >&2
  exit 2
  ;;
esac

sleep 2 # past going online
t0=$(date +%s%N)
c0=$(cpu_ticks "$pid")
r0=$(rss_kb "$pid")
echo "$mode: online, RSS ${r0} kB"
for ((s = 60; s <= seconds; s += 60)); do
  sleep 60
  kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; exit 1; }
  echo "  ${s} s: RSS $(rss_kb "$pid") kB"
done
rest=$((seconds % 60))
[ "$rest" -gt 0 ] && sleep "$rest"
c1=$(cpu_ticks "$pid")
r1=$(rss_kb "$pid")
t1=$(date +%s%N)
awk -v c="$((c1 - c0))" -v hz="$tick" -v ns="$((t1 - t0))" -v r0="$r0" -v r1="$r1" -v m="$mode" 'BEGIN {
  s = ns / 1e9
  printf "%s: %.0f s, CPU %.1f %% of a core, RSS %.1f MB -> %.1f MB (%+.3f MB/min)\n",
    m, s, 100 * c / hz / s, r0 / 1024, r1 / 1024, (r1 - r0) / 1024 / (s / 60)
}'
if [ "$mode" != gui ]; then
  # Lines printed, one per 200 ms tick that found values.
  lines=$(($(wc -l <"$work/out.txt") - 1))
  echo "$mode: $lines lines printed"
fi
