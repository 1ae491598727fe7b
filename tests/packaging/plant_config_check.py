#!/usr/bin/env python3
"""The plant's configuration files in packaging/ checked by the programs that read them.

prometheus: promtool checks the alert rules and runs their unit tests
(tavimo-rules.test.yml), and checks the example scrape configuration with
the example target list. mosquitto: a line PC's broker with the example
bridge (addresses and ports made local) started on loopback, then the
plant broker: the state retained on the line's broker before arrives, a
value published after arrives, another prefix's topic does not, and the
bridge's notification is 1 once the bridge is connected.

Exit 77 (skipped) when the program is not installed.
"""
import argparse
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77


def run(args):
    r = subprocess.run(args, capture_output=True, text=True, timeout=60)
    print("$ " + " ".join(str(a) for a in args))
    print(r.stdout + r.stderr, end="")
    return r.returncode == 0


def check_prometheus(folder: pathlib.Path) -> int:
    promtool = shutil.which("promtool")
    if not promtool:
        print("skipped: promtool is not installed")
        return SKIP
    ok = run([promtool, "check", "rules", folder / "tavimo-rules.yml"])
    ok = run([promtool, "test", "rules", folder / "tavimo-rules.test.yml"]) and ok
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        # The installed paths of the example made those of the source tree.
        shutil.copy(folder / "targets" / "lines.yml.example", tmp / "lines.yml")
        text = (folder / "prometheus-tavimo.yml").read_text()
        for installed, here in (("/usr/share/tavimo/prometheus/", f"{folder}/"),
                                ("/etc/prometheus/tavimo/lines.yml", str(tmp / "lines.yml"))):
            if installed not in text:
                print(f"prometheus-tavimo.yml does not name {installed}")
                return 1
            text = text.replace(installed, here)
        (tmp / "prometheus.yml").write_text(text)
        ok = run([promtool, "check", "config", tmp / "prometheus.yml"]) and ok
    return 0 if ok else 1


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accepts(port: int) -> bool:
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def wait_until(done, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if done():
            return True
        time.sleep(0.05)
    return False


def check_mosquitto(folder: pathlib.Path) -> int:
    mosquitto = shutil.which("mosquitto") or ("/usr/sbin/mosquitto" if os.path.exists("/usr/sbin/mosquitto") else None)
    pub, sub = shutil.which("mosquitto_pub"), shutil.which("mosquitto_sub")
    if not (mosquitto and pub and sub):
        print("skipped: mosquitto or mosquitto-clients is not installed")
        return SKIP
    example = (folder / "tavimo-bridge.conf.example").read_text()
    plant_port, line_port = free_port(), free_port()
    for fixed in ("listener 1883 127.0.0.1\n", "address plant-broker.plant.example:1883\n",
                  "notification_topic tavimo/bridges/line1\n"):
        if fixed not in example:
            print(f"tavimo-bridge.conf.example has no line {fixed!r}")
            return 1
    bridge = example.replace("listener 1883 127.0.0.1", f"listener {line_port} 127.0.0.1").replace(
        "address plant-broker.plant.example:1883", f"address 127.0.0.1:{plant_port}")

    def publish(port, topic, payload, retain=False):
        return run([pub, "-p", str(port), "-h", "127.0.0.1", "-t", topic, "-m", payload] + (["-r"] if retain else []))

    def retained(topic):
        # What a subscriber that comes now gets at once: the retained message.
        return subprocess.run([sub, "-p", str(plant_port), "-h", "127.0.0.1", "-t", topic, "-C", "1", "-W", "1"],
                              capture_output=True, text=True).stdout.strip()

    brokers = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "plant.conf").write_text(f"listener {plant_port} 127.0.0.1\nallow_anonymous true\npersistence false\n")
        (tmp / "line.conf").write_text(bridge + "persistence false\n")

        def start(name, port):
            log = open(tmp / f"{name}.log", "w")
            brokers.append(subprocess.Popen([mosquitto, "-c", tmp / f"{name}.conf", "-v"], stdout=log, stderr=log))
            if not wait_until(lambda: accepts(port)):
                print(f"the {name} broker did not start:\n" + (tmp / f"{name}.log").read_text())
                return False
            return True

        try:
            # The line PC first, its state published while the plant broker
            # is not there yet (the bridge fails and tries again).
            state = '{"id":0,"state":"fresh"}'
            if not (start("line", line_port) and publish(line_port, "tavimo/line1/ID0/state", state, True) and
                    publish(line_port, "tavimo/other/ID0", "not this line's", True) and start("plant", plant_port)):
                return 1
            if not wait_until(lambda: retained("tavimo/bridges/line1") == "1", 60):
                print("the bridge did not connect:\n" + (tmp / "line.log").read_text())
                return 1
            # A value goes through; everything the bridge queued before it
            # has arrived by then.
            value = '{"id":0,"value":0.3456}'
            listener = subprocess.Popen([sub, "-p", str(plant_port), "-h", "127.0.0.1", "-t", "tavimo/line1/ID0",
                                         "-C", "1", "-W", "20"], stdout=subprocess.PIPE, text=True)
            if not wait_until(lambda: "tavimo/line1/ID0 (QoS 0)" in (tmp / "plant.log").read_text()):
                print("the plant subscriber did not subscribe")
                return 1
            if not publish(line_port, "tavimo/line1/ID0", value):
                return 1
            got = {
                "value": listener.communicate(timeout=30)[0].strip(),
                "state": retained("tavimo/line1/ID0/state"),
                "bridge": retained("tavimo/bridges/line1"),
                "other": retained("tavimo/other/ID0"),
            }
            want = {"value": value, "state": state, "bridge": "1", "other": ""}
            print(f"got {got}")
            if got != want:
                print(f"wanted {want}\n" + (tmp / "plant.log").read_text())
            return 0 if got == want else 1
        finally:
            for b in reversed(brokers):
                b.terminate()
                b.wait(timeout=30)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("what", choices=["prometheus", "mosquitto"])
    parser.add_argument("--packaging", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[2] / "packaging")
    a = parser.parse_args()
    if a.what == "prometheus":
        return check_prometheus(a.packaging / "prometheus")
    return check_mosquitto(a.packaging / "mosquitto")


if __name__ == "__main__":
    sys.exit(main())
