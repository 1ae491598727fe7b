#!/usr/bin/python3
"""A seeded chaos run of `tavimo-cli serve` with every output on: the
simulator behind a link and a proxy, a real Mosquitto, the run's own clients,
and a schedule of faults drawn from the seed, several at a time. Invariants
are checked all the time; the first violation ends the run with the seed,
the schedule so far and the evidence. `chaos.py --seed N` replays a run.

Exit status: 0 no violation, 1 a violation, 77 the run could not be set up
(a program or package missing: CTest counts it skipped)."""

import argparse
import collections
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import checks  # noqa: E402
import clients  # noqa: E402
import peers  # noqa: E402
import schedule  # noqa: E402

SETUP_FAILED = 77
STOP_LIMIT_S = 2.0
PREFIX = "chaos/line1"
RESUME_S = 15.0
# Kinds that keep the line from answering (or the service from ticking) for
# a while: the recording's cadence is not asked of them.
LINE_KINDS = {"line-lost", "line-other-ids", "line-other-speed", "controller-silent", "answers-garbled",
              "answers-absurd", "sigterm-restart", "kill9-restart", "file-size-limit", "disk-full"}
PROXY_KINDS = {"proxy-stall", "proxy-trickle", "proxy-cut"}
SIM_FAULT = {"controller-silent": "silence", "answers-garbled": "garble", "answers-absurd": "absurd"}
# Kinds that may make the service lose its port (the simulator restarted, the
# device server cut, the service restarted), and how long after one ends its
# loss may still be told (the service reopens a lost port every second).
PORT_KINDS = {"line-lost", "line-other-ids", "line-other-speed", "sigterm-restart", "kill9-restart"} | PROXY_KINDS \
    | set(SIM_FAULT)
LOSS_SLACK_S = 2.5


def repo_root():
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Run:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.t0 = time.monotonic()
        self.violations = checks.Violations()
        self.rec = os.path.join(work, "rec")
        os.makedirs(self.rec)
        self.tmpfs = self._mount_tmpfs()
        self.config = os.path.join(work, "line1.conf")
        self.link = os.path.join(work, "line")
        self.ports = {k: peers.free_port() for k in ("broker", "modbus", "http")}
        # an odd seed starts on TCP behind the proxy, so a run without restarts
        # still meets the proxy's faults
        self.port_kind = "tcp" if args.seed_used % 2 else "link"
        self.rotate, self.subgroup, self.off = "0.1", 5, "none"
        self.done = []          # (offset s, text) of what was done
        self.disturbed = []     # (from ms, to ms) in which the line may not answer
        self.port_faults = []   # (from s, to s) in which the service may lose its port
        self.sim_faults = []    # [from s, to s or None]: the simulator ran with a fault of its answers
        self.losses_seen = 0    # the service's "line lost" lines checked so far
        self.slow_link = []     # (from ms, to ms, ms) in which the proxy held or trickled answers that long
        self.disk_faults = set()  # service incarnations that had a disk fault
        self.torn_allowed = set()
        self.stops = []         # seconds each SIGTERM took
        self.restarts = []      # (wall ms, offset s) of each service start after the first
        self.hostile = {}
        self.hostile_ended = -1e9  # offset s at which the last client fault ended
        self.config_changes = 0    # SIGHUPs with a changed configuration so far
        self.filler = os.path.join(self.rec, "filler.bin")
        self.values = checks.ValueLog(os.path.join(work, "values.log"), self.violations, self.transit)
        self.recordings = checks.Recordings(self.rec, "line1*.csv", self.values, self.violations, self.cadence_expected)
        self.planted = checks.Planted(self.violations)
        self.growth = checks.Growth(self.violations)

    def clock(self):
        return time.monotonic() - self.t0

    def note(self, text):
        self.done.append((self.clock(), text))
        if self.args.verbose:
            print(f"{self.clock():8.2f}s {text}", flush=True)

    def _mount_tmpfs(self):
        if os.geteuid() != 0:
            return False
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "chaos-rec", self.rec], capture_output=True)
        return r.returncode == 0

    def disturb(self, seconds_before, seconds_after):
        now = checks.now_ms()
        self.disturbed.append((now - int(seconds_before * 1000), now + int(seconds_after * 1000)))

    def transit(self, lo_ms, hi_ms):
        return max([ms for a, b, ms in self.slow_link if a < hi_ms and lo_ms < b], default=0)

    def cadence_expected(self, a_ms, b_ms):
        return not any(lo < b_ms and a_ms < hi for lo, hi in self.disturbed)

    # set-up

    def write_config(self):
        port = self.link if self.port_kind == "link" else f"tcp://127.0.0.1:{self.proxy.port}"
        on = {k: int(self.off != k) for k in ("publish", "web", "modbus")}
        text = (f"[RS232C]\nPORT_NAME={port}\nSPEED=1\n[ENVIRONMENT]\nLANGUAGE=1\n"
                f"[LIVE_DATA]\nRECORD_FILE={self.rec}/line1.csv\nRECORD_ROTATE={self.rotate}\n"
                f"PUBLISH={on['publish']}\nPUBLISH_BROKER=mqtt://127.0.0.1:{self.ports['broker']}\n"
                f"PUBLISH_PREFIX={PREFIX}\n"
                f"[SERVERS]\nMODBUS={on['modbus']}\nMODBUS_ADDRESS=127.0.0.1:{self.ports['modbus']}\n"
                f"WEB={on['web']}\nWEB_ADDRESS=127.0.0.1:{self.ports['http']}\n")
        if self.off != "spc":
            text += f"[SPC]\nSUBGROUP={self.subgroup}\n"
        with open(self.config, "w") as f:
            f.write(text)
        self.planted.written_by_run(self.config)

    def start(self):
        a = self.args
        self.sim = peers.Simulator(a.sim, self.link, self.values.path, os.path.join(self.work, "sim.log"))
        self.sim.start()
        self.proxy = peers.Proxy(lambda: self.sim.tcp_port if self.sim.proc else None)
        self.broker = peers.Broker(self.ports["broker"], self.work)
        self.broker.start()
        self.planted.plant(os.path.join(self.rec, "notes.txt"), b"line 1: left here by the operator\n")
        self.planted.plant(os.path.join(self.rec, "line1-20200101T000000-0001.csv"),
                           b"time,ID0 value [mm],ID0 judgement\n2020-01-01T00:00:00.000+00:00,0.1000,GO\n")
        self.planted.plant(os.path.join(self.work, "victim.txt"), b"not the service's\n")
        self.write_config()
        self.service = peers.Service(a.cli, self.config, os.path.join(self.work, "serve.log"), self.clock)
        self.disturb(0, 4)
        self.service.start()
        self.readers = [
            clients.PlcPoller(self.ports["modbus"], self.values, self.violations),
            clients.HttpPoller(self.ports["http"], self.values),
            clients.WsReader(self.ports["http"], self.values, "ws1"),
            clients.WsReader(self.ports["http"], self.values, "ws2"),
            clients.MqttSubscriber(self.ports["broker"], PREFIX, self.values, os.path.join(self.work, "mqtt.log")),
        ]
        for r in self.readers:
            r.start()

    # the faults

    def begin(self, ev):
        k, p = ev.kind, ev.params
        # the proxy's faults count whichever port is in use: a restart may
        # take the service to TCP while one runs
        if k in SIM_FAULT:
            # the fault lasts for `count` requests, each of which may cost an
            # answer's timeout (under a second) and its retry, and a line lost
            # for want of answers is back only after a whole poll cycle
            self.disturb(0.5, p["count"] * 1.0 + 4)
        elif k in LINE_KINDS or k in PROXY_KINDS:
            self.disturb(0.5, ev.duration + p.get("down_s", 0) + 4)
        if k in PORT_KINDS:
            now = self.clock()
            self.port_faults.append((now - 0.5, now + ev.duration + p.get("down_s", 0) + LOSS_SLACK_S))
        if k in ("proxy-stall", "proxy-trickle"):
            now = checks.now_ms()
            held = int(ev.duration * 1000) + 3000  # a trickled chunk goes on for a while after
            self.slow_link.append((now - 500, now + held + 3000, held))
        if k in ("line-lost", "line-other-ids", "line-other-speed") or k in SIM_FAULT:
            # a restarted simulator forgets the faults it had
            for f in self.sim_faults:
                if f[1] is None:
                    f[1] = self.clock()
        if k in SIM_FAULT:
            self.sim_faults.append([self.clock() - 0.5, None])
        if k in ("line-lost", "line-other-ids", "line-other-speed"):
            self.sim.stop()
            if k == "line-other-ids":
                self.sim.ids = p["ids"]
            if k == "line-other-speed":
                self.sim.baud = p["baud"]
        elif k in SIM_FAULT:
            ids = self.sim.ids.split(",")
            ident = ids[p["count"] % len(ids)]
            self.sim.stop()
            self.sim.start([f"{SIM_FAULT[k]}:id={ident}:cmd=MD:count={p['count']}"])
        elif k == "proxy-stall":
            self.proxy.mode = "stall"
        elif k == "proxy-trickle":
            self.proxy.byte_ms, self.proxy.mode = p["byte_ms"], "trickle"
        elif k == "proxy-cut":
            self.proxy.cut()
        elif k in ("broker-stop", "broker-restart"):
            self.broker.stop()
            if k == "broker-restart":
                self.broker.start()
        elif k == "broker-freeze":
            self.broker.freeze()
        elif k == "broker-away-restart":
            self._restart_without_broker(p)
        elif k == "file-size-limit":
            if self.service.pid:
                self.disk_faults.add(self.service.incarnation)
                subprocess.run(["prlimit", f"--pid={self.service.pid}", "--fsize=1024:unlimited"], check=False)
        elif k == "disk-full":
            if not self.tmpfs:
                self.note("disk-full skipped: no tmpfs could be mounted")
                return
            self.disk_faults.add(self.service.incarnation)
            self._fill()
        elif k in ("sighup-same", "sighup-changed"):
            if k == "sighup-changed":
                self.rotate, self.subgroup, self.off = p["rotate"], p["subgroup"], p["off"]
                self.write_config()
                self.config_changes += 1  # an output off or on: threads and descriptors change with it
            self.service.signal(signal.SIGHUP)
        elif k == "sigterm-restart":
            self._terminate()
        elif k == "kill9-restart":
            if self.service.pid:
                self.service.kill()
                for path in self.recordings.files:  # a kill may tear the last line of the file in use
                    self.torn_allowed.add(path)
        elif k in clients.HOSTILE:
            h = clients.HOSTILE[k](k, self.ports["modbus"], self.ports["http"], p)
            self.hostile[id(ev)] = h
            h.start()

    def end(self, ev):
        k = ev.kind
        if k in ("line-lost", "line-other-ids", "line-other-speed"):
            self.sim.start()
        elif k in ("proxy-stall", "proxy-trickle"):
            self.proxy.mode = "pass"
        elif k in ("broker-stop", "broker-away-restart"):
            self.broker.start()
        elif k == "broker-freeze":
            self.broker.thaw()
        elif k == "file-size-limit":
            if self.service.pid:
                subprocess.run(["prlimit", f"--pid={self.service.pid}", "--fsize=unlimited:unlimited"], check=False)
        elif k == "disk-full":
            if os.path.exists(self.filler):
                os.remove(self.filler)
        elif k in ("sigterm-restart", "kill9-restart"):
            self.port_kind = ev.params["port"]
            self.write_config()
            self.restarts.append((checks.now_ms(), self.clock()))
            self._start_service()
        elif k in clients.HOSTILE:
            h = self.hostile.pop(id(ev), None)
            if h:
                h.stop()
                h.join(5)
            self.hostile_ended = self.clock()

    def _restart_without_broker(self, p):
        """The broker stopped, then the service stopped and started again
        while it is away: the publisher's probes of the absent broker run
        while the line's port is opened anew. Only the stop and the start
        may cost the port; a loss after them is the program's own."""
        self.broker.stop()
        now = self.clock()
        self.disturb(0.5, STOP_LIMIT_S + p["gap_s"] + 4)
        self.port_faults.append((now - 0.5, now + STOP_LIMIT_S + p["gap_s"] + LOSS_SLACK_S))
        self._terminate()
        time.sleep(p["gap_s"])
        self.port_kind = p["port"]
        self.write_config()
        self.restarts.append((checks.now_ms(), self.clock()))
        self._start_service()

    def _start_service(self):
        """A service started while the disk is still full may lose lines
        too (its exit status 1 says so)."""
        self.service.start()
        if os.path.exists(self.filler):
            self.disk_faults.add(self.service.incarnation)

    def _fill(self):
        chunk = b"\0" * 65536
        try:
            with open(self.filler, "wb") as f:
                while True:
                    f.write(chunk)
                    f.flush()
        except OSError:
            pass

    def _terminate(self):
        if not self.service.pid:
            return
        inc = self.service.incarnation
        took, rc = self.service.terminate(STOP_LIMIT_S)
        self.stops.append(took)
        self.note(f"service {inc} ended by SIGTERM in {took:.2f} s, status {rc}")
        lost_ok = rc == 1 and inc in self.disk_faults and self.service.said(inc, "lost")
        if rc is None or took > STOP_LIMIT_S or (rc != 0 and not lost_ok):
            self.violations.add("stop", f"service {inc}: SIGTERM ended it in {took:.2f} s with status {rc} "
                                f"(wanted under {STOP_LIMIT_S} s, 0)\n" + "\n".join(self.service.tail()))

    # the invariants while it runs

    def monitor(self):
        s = self.service
        if s.proc is not None and s.proc.poll() is not None and not s.expected_exit:
            self.violations.add("runs", f"service {s.incarnation} ended by itself with status {s.proc.returncode}\n"
                                + "\n".join(s.tail()))
        if s.pid:
            quiet = not self.hostile and self.clock() - self.hostile_ended > 1.0
            self.growth.sample((s.incarnation, self.config_changes), s.pid, self.clock(), self.clock() - s.started_at,
                               quiet)
        self.planted.check()
        for wall, at in self.restarts:
            if self.clock() - at > RESUME_S and at >= 0:
                last = self.recordings.last_time_ms
                if self.cadence_expected(wall + 4000, wall + int(RESUME_S * 1000)) and (last is None or last < wall):
                    self.violations.add("runs", f"the recording did not resume within {RESUME_S:.0f} s of the "
                                        f"restart at {at:.1f} s\n" + "\n".join(s.tail()))
        self.restarts = [(w, a) for w, a in self.restarts if self.clock() - a <= RESUME_S]
        self.check_losses()

    def check_losses(self):
        """A port the service loses with no fault of the port or the line under
        way was closed by the program itself (a broker or a client fault must
        never reach the line)."""
        s = self.service
        with s.lock:
            lines = s.lines[self.losses_seen:]
            self.losses_seen = len(s.lines)
        for at, inc, text in lines:
            # EBADF: a descriptor the program still used was closed under it
            # (a second close of a number since reused); never a peer's fault
            if "Bad file descriptor" in text:
                self.violations.add("descriptors", f"service {inc} used a descriptor closed under it at "
                                    f"{at:.2f} s: {text}")
                continue
            if "line lost:" not in text:
                continue
            if any(lo <= at <= hi for lo, hi in self.port_faults):
                continue
            # a line whose controllers all give no valid answer (silent,
            # garbled, absurd) is lost too, for as long as the fault lasts
            if "no controller has answered" in text and any(
                    lo <= at and (hi is None or at <= hi + LOSS_SLACK_S) for lo, hi in self.sim_faults):
                continue
            self.violations.add("line", f"service {inc} lost its line at {at:.2f} s with no fault of the "
                                f"port or the line under way: {text}")

    def heal(self):
        for h in self.hostile.values():
            h.stop()
        self.hostile.clear()
        self.proxy.mode = "pass"
        self.broker.thaw()
        if self.broker.proc is None:
            self.broker.start()
        if os.path.exists(self.filler):
            os.remove(self.filler)
        if self.service.pid:
            subprocess.run(["prlimit", f"--pid={self.service.pid}", "--fsize=unlimited:unlimited"], check=False)
        if self.off != "none":
            self.off = "none"
            self.write_config()
            self.service.signal(signal.SIGHUP)

    def close(self):
        for r in self.readers:
            r.stop()
        for h in self.hostile.values():
            h.stop()
        if self.service.proc is not None and self.service.proc.poll() is None:
            self.service.kill()
        self.sim.stop()
        self.broker.stop()
        self.proxy.close()
        if self.tmpfs:
            if self.violations.items:  # the evidence outlives the tmpfs
                shutil.copytree(self.rec, os.path.join(self.work, "rec-kept"), dirs_exist_ok=True)
            subprocess.run(["umount", "-l", self.rec], check=False)


def report(run, seed, events, executed, ok):
    a = run.args
    kinds = collections.Counter(ev.kind for ev in executed)
    print(f"seed {seed}, {a.seconds:.0f} s planned, {run.clock():.1f} s run; {len(executed)} of "
          f"{len(events)} faults injected: " + ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())))
    print(f"checked: {run.recordings.lines} recorded lines in {len(run.recordings.files)} files; values: "
          + ", ".join(f"{k} {n}" for k, n in sorted(run.values.checked.items())))
    print("clients: " + ", ".join(f"{r.name} {r.count}" for r in run.readers)
          + f"; SIGTERM stops: {', '.join(f'{t:.2f}' for t in run.stops) or 'none'} s")
    if not run.tmpfs:
        print("disk-full faults were not injected: no tmpfs could be mounted (not root)")
    for line in run.growth.summary():
        print(line)
    if ok:
        print(f"no violation (work folder {run.work})")
        return
    again = f" --leave-out {a.leave_out}" if a.leave_out else ""
    print(f"\nVIOLATION, seed {seed}: replay with {os.path.abspath(sys.argv[0])} --seed {seed} "
          f"--seconds {a.seconds:g}{again}")
    for invariant, evidence in run.violations.items[:10]:
        print(f"- {invariant}: {evidence}")
    print("\nthe schedule up to the violation:")
    for ev in executed:
        print("  " + ev.describe())
    print("\nwhat was done:")
    for at, text in run.done[-30:]:
        print(f"  {at:8.2f}s {text}")
    print(f"\nthe service's last words:\n  " + "\n  ".join(run.service.tail(30)))
    print(f"work folder kept: {run.work}")


def main():
    root = repo_root()
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=None, help="the schedule's seed (default: a fresh one, printed)")
    ap.add_argument("--seconds", type=float, default=60.0, help="how long the run lasts (default 60)")
    ap.add_argument("--cli", default=os.path.join(root, "build/default/app/tavimo-cli"))
    ap.add_argument("--sim", default=os.path.join(root, "build/default/sim/tavimo-sim"))
    ap.add_argument("--work", default=None, help="the work folder (default: a new one under /tmp)")
    ap.add_argument("--leave-out", default="", help="fault kinds never drawn, comma-separated "
                    "(e.g. sigterm-restart,kill9-restart for a long life to measure growth)")
    ap.add_argument("--list", action="store_true", help="print the schedule of the seed and end")
    ap.add_argument("-v", "--verbose", action="store_true", help="say each fault as it is injected")
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 31)
    left_out = [k for k in a.leave_out.split(",") if k]
    unknown = [k for k in left_out if k not in schedule.KINDS]
    if unknown:
        ap.error(f"--leave-out: no such kind: {', '.join(unknown)} (kinds: {', '.join(schedule.KINDS)})")
    events = schedule.draw(seed, a.seconds, left_out)
    if a.list:
        for ev in events:
            print(ev.describe())
        return 0
    for exe in (a.cli, a.sim):
        if not os.access(exe, os.X_OK):
            print(f"chaos: {exe} is not there: build tavimo-cli and tavimo-sim first", file=sys.stderr)
            return SETUP_FAILED
    os.environ["PATH"] += ":/usr/sbin:/sbin"
    if shutil.which("mosquitto") is None or shutil.which("prlimit") is None:
        print("chaos: mosquitto (Debian mosquitto) or prlimit (util-linux) is not installed", file=sys.stderr)
        return SETUP_FAILED
    try:
        import websockets  # noqa: F401
    except ImportError:
        print("chaos: python3-websockets is not installed", file=sys.stderr)
        return SETUP_FAILED
    work = a.work or tempfile.mkdtemp(prefix="tavimo-chaos-")
    os.makedirs(work, exist_ok=True)
    print(f"chaos: seed {seed}, {a.seconds:g} s, {len(events)} faults, work folder {work}", flush=True)

    a.seed_used = seed
    run = Run(a, work)
    executed = []
    try:
        run.start()
        actions = []  # (offset s, order, begin?, event)
        for n, ev in enumerate(events):
            actions.append((ev.at, 2 * n, True, ev))
            ends_at = ev.at + (ev.params["down_s"] if "down_s" in ev.params else ev.duration)
            if ends_at > ev.at or "down_s" in ev.params or ev.kind in clients.HOSTILE or ev.duration > 0:
                actions.append((ends_at, 2 * n + 1, False, ev))
        actions.sort(key=lambda x: (x[0], x[1]))
        next_check = 0.0
        while not run.violations.event.is_set() and run.clock() < a.seconds - 2:
            while actions and actions[0][0] <= run.clock():
                _, _, begin, ev = actions.pop(0)
                if begin:
                    executed.append(ev)
                    run.note(f"{ev.kind} begins {ev.params or ''}")
                    run.begin(ev)
                else:
                    run.note(f"{ev.kind} ends")
                    run.end(ev)
            run.monitor()
            if run.clock() >= next_check:
                run.recordings.scan(foreign=run.planted.sums)
                run.values.check_due()
                next_check = run.clock() + 2.0
            time.sleep(0.1)
        if not run.violations.event.is_set():
            # the end: every fault healed, the pending ends done, then a stop
            for _, _, begin, ev in actions:
                if not begin:
                    run.end(ev)
            run.heal()
            if run.service.proc is None or run.service.proc.poll() is not None:
                run.service.start()
            deadline = time.monotonic() + 2.0
            while time.monotonic() < deadline and not run.violations.event.is_set():
                run.monitor()
                time.sleep(0.1)
            run._terminate()
            time.sleep(checks.ValueLog.SETTLE_MS / 1000.0)
            run.recordings.scan(final=True, torn_allowed=run.torn_allowed, foreign=run.planted.sums)
            run.values.check_due(final=True)
            run.planted.check()
            run.growth.check()
            if run.recordings.lines == 0:
                run.violations.add("runs", "nothing was recorded")
    finally:
        run.close()
    ok = not run.violations.items
    report(run, seed, events, executed, ok)
    if ok and not a.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
