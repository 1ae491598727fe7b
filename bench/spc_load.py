#!/usr/bin/env python3
"""CPU of `tavimo-cli watch --stats` against `watch --stats --subgroup 5`
(live process control) on a paced simulated line of 8 controllers at
115200 bit/s. The two runs alternate (rounds), each for SECONDS after going
online; the CPU is the child's user + system time from getrusage (wait4),
in percent of one core over its whole run.

Usage: bench/spc_load.py BUILD_DIR [seconds per run, default 60] [rounds, default 3]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3

with tempfile.TemporaryDirectory() as work:
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
    sim = subprocess.Popen([f"{build}/sim/tavimo-sim", "--ids", "0,1,2,3,4,5,6,7", "--baud", "115200", "--pace"],
                           stdout=subprocess.PIPE, text=True, env=env)
    try:
        pty = sim.stdout.readline().strip()

        def run(extra):
            start = time.monotonic()
            p = subprocess.Popen([f"{build}/app/tavimo-cli", "--port", pty, "--speed", "115200", "watch", "--stats"]
                                 + extra, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            time.sleep(2 + seconds)  # going online, then watching
            p.send_signal(signal.SIGINT)
            _, status, usage = os.wait4(p.pid, 0)
            wall = time.monotonic() - start
            p.returncode = status
            return 100 * (usage.ru_utime + usage.ru_stime) / wall

        alone, spc = [], []
        for r in range(1, rounds + 1):
            alone.append(run([]))
            spc.append(run(["--subgroup", "5"]))
            print(f"round {r}: watch --stats {alone[-1]:.2f} %, with --subgroup 5 {spc[-1]:.2f} %", flush=True)
        a, s = sum(alone) / rounds, sum(spc) / rounds
        print(f"mean CPU: watch --stats {a:.2f} %, with --subgroup 5 {s:.2f} % ({100 * (s - a) / a:+.1f} %)")
    finally:
        sim.terminate()
        sim.wait()
