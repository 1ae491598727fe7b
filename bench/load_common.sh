# Sourced by the load benchmarks: a work folder of their own (removed at the
# end, with every process listed in `pids` ended), a configuration folder in
# it (no earlier run's state is read, and runs side by side do not share the
# instance lock), and `start_line`, the paced simulated line of 8 controllers at 115200
# bit/s whose pty it leaves in `pty`.
tick=$(getconf CLK_TCK)
work="$(mktemp -d)"
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_line() {
  # exec: the coprocess is the simulator itself, so that cleanup ends it.
  coproc SIM { exec "$build/sim/tavimo-sim" --ids 0,1,2,3,4,5,6,7 --baud 115200 --pace; }
  pids+=("$SIM_PID")
  read -r pty <&"${SIM[0]}"
}

# A free port on loopback.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# "CPU% ticks/s" of the watch process PID over SECONDS: its user + system
# time from /proc in percent of one core, and the lines it added to
# $work/out.txt per second.
measure_watch() {
  local pid="$1" seconds="$2"
  local t0 c0 l0 t1 c1 l1
  t0=$(date +%s.%N)
  c0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  l0=$(wc -l <"$work/out.txt")
  sleep "$seconds"
  c1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  l1=$(wc -l <"$work/out.txt")
  t1=$(date +%s.%N)
  awk -v c="$((c1 - c0))" -v l="$((l1 - l0))" -v hz="$tick" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f %.3f\n", 100 * c / hz / (t1 - t0), l / (t1 - t0) }'
}
