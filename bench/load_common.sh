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
