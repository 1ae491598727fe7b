#!/usr/bin/env bash
# Start-up time: from process start to the main window shown, for
# `Tavimo --demo` and for a bare Qt window with one label, under Xvfb; prints
# the medians and their ratio. With a second Tavimo binary (an earlier
# build), its runs are interleaved with the others and reported beside them.
#
# Usage: bench/startup_bench.sh BUILD_DIR [runs, default 9] [EARLIER_TAVIMO]
set -euo pipefail
build="${1:?usage: startup_bench.sh BUILD_DIR [runs] [EARLIER_TAVIMO]}"
runs="${2:-9}"
earlier="${3:-}"
tavimo="$build/app/gui/Tavimo"
bare="$build/bench/bench-bare-window"
command -v xdotool >/dev/null || { echo "needs xdotool"; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:97
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb; wait $xvfb 2>/dev/null' EXIT
  sleep 1
fi
# The display answers before the first run is timed.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
# A configuration folder of its own, so no earlier run's state is read.
export XDG_CONFIG_HOME="$(mktemp -d)"

# Milliseconds from launch until a visible window with exactly this title.
# A program that ends before its window (a busy machine's Xvfb sometimes
# refuses a connection) is started again, up to three times.
time_to_window() {
  local title=$1; shift
  local t0 t1 pid attempt
  for attempt in 1 2 3; do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
      if ! kill -0 "$pid" 2>/dev/null; then pid=; break; fi
      # A window that never comes ends the run.
      if [ $(( $(date +%s%N) - t0 )) -gt 30000000000 ]; then
        echo "no window titled $title from $1" >&2
        exit 1
      fi
    done
    [ -n "$pid" ] && break
    wait 2>/dev/null || true
  done
  if [ -z "$pid" ]; then echo "$1 ended three times before its window" >&2; exit 1; fi
  t1=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $(( (t1 - t0) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One untimed start of each program first (libraries and fonts into the
# page cache), then rounds: each program once, in turn, so that a change in the machine's
# load touches all of them alike.
: >"$XDG_CONFIG_HOME/bare" ; : >"$XDG_CONFIG_HOME/now" ; : >"$XDG_CONFIG_HOME/earlier"
# (A fresh Xvfb may refuse the very first client: the warm-up may fail.)
(time_to_window Bare "$bare" || time_to_window Bare "$bare") >/dev/null 2>&1 || true
(time_to_window Tavimo "$tavimo" --demo) >/dev/null 2>&1 || true; sleep 0.2
if [ -n "$earlier" ]; then (time_to_window Tavimo "$earlier" --demo) >/dev/null 2>&1 || true; sleep 0.2; fi
for _ in $(seq "$runs"); do
  time_to_window Bare "$bare" >>"$XDG_CONFIG_HOME/bare"
  time_to_window Tavimo "$tavimo" --demo >>"$XDG_CONFIG_HOME/now"; sleep 0.2
  if [ -n "$earlier" ]; then time_to_window Tavimo "$earlier" --demo >>"$XDG_CONFIG_HOME/earlier"; sleep 0.2; fi
done
b=$(median <"$XDG_CONFIG_HOME/bare")
t=$(median <"$XDG_CONFIG_HOME/now")
echo "bare Qt window: ${b} ms, Tavimo --demo: ${t} ms (medians of $runs), ratio $(awk -v t="$t" -v b="$b" 'BEGIN {printf "%.2f", t / b}')"
if [ -n "$earlier" ]; then
  e=$(median <"$XDG_CONFIG_HOME/earlier")
  echo "earlier Tavimo --demo: ${e} ms, ratio $(awk -v t="$e" -v b="$b" 'BEGIN {printf "%.2f", t / b}')"
fi
