#!/usr/bin/env python3
"""The line service measured as systemd runs it.

load SECONDS: `tavimo-cli serve` on a simulated line of four controllers
(tavimo-sim on a pseudo-terminal, paced at 19200 baud as the demo line is,
in a process of its own so that its CPU is not counted), with every output of a configuration file on: a recording
rotated daily, MQTT to a Mosquitto of its own, process control, Modbus and
the web server. Samples /proc every 10 s and prints the CPU used (percent
of one core), the resident memory at the start, the end and its largest,
and the threads and open descriptors at the start and the end.

restart N: plays systemd's part with the unit's restart settings: binds the
notify socket, starts serve, waits for READY=1, kills it with SIGKILL,
waits RestartSec (read from packaging/tavimo-line@.service) and starts it
again, N times; prints the time from each kill to the next READY=1.

Usage: bench/service_bench.py BUILD_DIR load [SECONDS] | restart [N]
"""
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
UNIT = os.path.join(HERE, "..", "packaging", "tavimo-line@.service")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_sim(build, folder):
    # Paced at the line's speed, as a real line and the demo line are.
    sim = subprocess.Popen([os.path.join(build, "sim", "tavimo-sim"), "--ids", "0,1,2,3", "--pace", "--baud", "19200"],
                           stdout=subprocess.PIPE, text=True)
    pty = sim.stdout.readline().strip()
    return sim, pty


def config_text(folder, pty, mqtt_port, full):
    text = f"[RS232C]\nPORT_NAME={pty}\nSPEED=1\n[ENVIRONMENT]\nLANGUAGE=1\n"
    if full:
        text += (f"[LIVE_DATA]\nRECORD_FILE={folder}/line.csv\nRECORD_ROTATE=daily\n"
                 f"PUBLISH=1\nPUBLISH_BROKER=mqtt://127.0.0.1:{mqtt_port}\nPUBLISH_PREFIX=bench/line1\n"
                 f"[SERVERS]\nMODBUS=1\nMODBUS_ADDRESS=127.0.0.1:{free_port()}\n"
                 f"WEB=1\nWEB_ADDRESS=127.0.0.1:{free_port()}\n[SPC]\nSUBGROUP=5\n")
    return text


def proc_sample(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    rss = threads = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return ticks, rss, threads, fds


def load(build, seconds):
    folder = tempfile.mkdtemp(prefix="tavimo-service-bench-")
    sim, pty = start_sim(build, folder)
    mqtt_port = free_port()
    broker = subprocess.Popen(["mosquitto", "-p", str(mqtt_port)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    conf = os.path.join(folder, "line1.conf")
    with open(conf, "w") as f:
        f.write(config_text(folder, pty, mqtt_port, True))
    err = open(os.path.join(folder, "err.txt"), "w")
    serve = subprocess.Popen([os.path.join(build, "app", "tavimo-cli"), "serve", "--config", conf],
                             stdout=subprocess.DEVNULL, stderr=err)
    try:
        for _ in range(300):
            if "online on" in open(os.path.join(folder, "err.txt")).read():
                break
            time.sleep(0.1)
        time.sleep(5)  # the outputs settled
        hz = os.sysconf("SC_CLK_TCK")
        t0 = time.monotonic()
        first = proc_sample(serve.pid)
        rss_max = first[1]
        last = first
        while time.monotonic() - t0 < seconds:
            time.sleep(10)
            last = proc_sample(serve.pid)
            rss_max = max(rss_max, last[1])
        elapsed = time.monotonic() - t0
        cpu = (last[0] - first[0]) / hz / elapsed * 100
        print(f"seconds {elapsed:.0f}")
        print(f"cpu_percent_of_one_core {cpu:.2f}")
        print(f"rss_kb start {first[1]} end {last[1]} max {rss_max}")
        print(f"threads start {first[2]} end {last[2]}")
        print(f"fds start {first[3]} end {last[3]}")
    finally:
        serve.send_signal(signal.SIGTERM)
        serve.wait(timeout=10)
        broker.terminate()
        sim.terminate()
        broker.wait()
        sim.wait()
        print(open(os.path.join(folder, "err.txt")).read().strip().splitlines()[-1])
        shutil.rmtree(folder, ignore_errors=True)


def restart_seconds():
    try:
        text = open(UNIT).read()
    except OSError:
        return 1.0
    m = re.search(r"^RestartSec=(\d+(?:\.\d+)?)(ms|s)?\s*$", text, re.M)
    if not m:
        return 0.1  # systemd's default
    value = float(m.group(1))
    return value / 1000 if m.group(2) == "ms" else value


def wait_ready(sock, limit=30):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        sock.settimeout(max(0.01, end - time.monotonic()))
        try:
            data = sock.recv(4096).decode()
        except socket.timeout:
            break
        if "READY=1" in data.splitlines():
            return time.monotonic()
    raise RuntimeError("no READY=1")


def restart(build, rounds):
    folder = tempfile.mkdtemp(prefix="tavimo-service-bench-")
    sim, pty = start_sim(build, folder)
    conf = os.path.join(folder, "line1.conf")
    with open(conf, "w") as f:
        f.write(config_text(folder, pty, 0, False))
    path = os.path.join(folder, "notify")
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(path)
    env = dict(os.environ, NOTIFY_SOCKET=path, WATCHDOG_USEC="30000000")
    pause = restart_seconds()
    cmd = [os.path.join(build, "app", "tavimo-cli"), "serve", "--config", conf]
    times = []
    try:
        serve = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_ready(sock)
        for _ in range(rounds):
            time.sleep(2)  # running, online
            killed = time.monotonic()
            serve.kill()
            serve.wait()
            time.sleep(pause)
            serve = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times.append(wait_ready(sock) - killed)
        serve.terminate()
        serve.wait()
    finally:
        sim.terminate()
        sim.wait()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"RestartSec {pause:g} s, {rounds} kills")
    print(f"kill to READY=1: median {statistics.median(times) * 1000:.0f} ms, "
          f"max {max(times) * 1000:.0f} ms, min {min(times) * 1000:.0f} ms")


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("load", "restart"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    build = sys.argv[1]
    if sys.argv[2] == "load":
        load(build, int(sys.argv[3]) if len(sys.argv) > 3 else 600)
    else:
        restart(build, int(sys.argv[3]) if len(sys.argv) > 3 else 10)


if __name__ == "__main__":
    main()
