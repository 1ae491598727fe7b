"""The processes of a run: the simulator behind a symbolic link, the device
server proxy in front of its TCP side, Mosquitto, and the service under test."""

import os
import signal
import socket
import subprocess
import threading
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, deadline_s):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def stop_process(proc, sig=signal.SIGTERM, wait_s=5.0):
    """Signals proc and reaps it; killed when it outlives wait_s. Returns the
    exit status (negative: the signal that ended it)."""
    if proc is None:
        return None
    if proc.poll() is None:
        try:
            proc.send_signal(sig)
            proc.wait(wait_s)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode


class Simulator:
    """tavimo-sim with --link (the port the service opens), --tcp 0 (behind the
    proxy) and --log-values (what each controller said, and when)."""

    def __init__(self, exe, link, values_log, err_path):
        self.exe, self.link, self.values_log, self.err_path = exe, link, values_log, err_path
        self.proc = None
        self.tcp_port = None
        self.ids = "0,1,2,3"
        self.baud = 0

    def start(self, faults=()):
        args = [self.exe, "--ids", self.ids, "--link", self.link, "--log-values", self.values_log, "--tcp", "0"]
        if self.baud:
            args += ["--pace", "--baud", str(self.baud)]
        for f in faults:
            args += ["--fault", f]
        with open(self.err_path, "a") as err:
            self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=err, text=True)
        self.proc.stdout.readline()  # the pty
        address = self.proc.stdout.readline().strip()
        self.tcp_port = int(address.rsplit(":", 1)[1]) if ":" in address else None

    def stop(self):
        stop_process(self.proc)
        if self.proc is not None:
            self.proc.stdout.close()
        self.proc = None


class Proxy:
    """A serial device server of the run's own in front of the simulator's
    TCP side: passes bytes, stops passing them, trickles them or cuts."""

    def __init__(self, upstream_port):
        self.upstream_port = upstream_port  # a callable: the simulator's port now
        self.mode = "pass"
        self.byte_ms = 50
        self.pairs = []
        self.lock = threading.Lock()
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]
        self.stopping = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self.stopping:
            try:
                down, _ = self.server.accept()
            except OSError:
                return
            port = self.upstream_port()
            try:
                up = socket.create_connection(("127.0.0.1", port), timeout=1.0) if port else None
            except OSError:
                up = None
            if up is None:
                down.close()
                continue
            # Passing bytes means passing them at once: without this, Nagle's
            # algorithm against the peer's delayed acknowledgement holds a paced
            # answer's later bytes up to 200 ms, and a reading arrives a tick late.
            for sock in (down, up):
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                self.pairs.append((down, up))
            for a, b in ((down, up), (up, down)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    def _pump(self, src, dst):
        src.settimeout(0.1)
        try:
            while not self.stopping:
                if self.mode == "stall":
                    time.sleep(0.05)
                    continue
                try:
                    data = src.recv(4096)
                except socket.timeout:
                    continue
                if not data:
                    break
                if self.mode == "trickle":
                    for i in range(len(data)):
                        dst.sendall(data[i:i + 1])
                        time.sleep(self.byte_ms / 1000.0)
                else:
                    dst.sendall(data)
        except OSError:
            pass
        self._close(src, dst)

    def _close(self, a, b):
        with self.lock:
            self.pairs = [p for p in self.pairs if a not in p]
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def cut(self):
        with self.lock:
            pairs = list(self.pairs)
        for down, up in pairs:
            self._close(down, up)

    def close(self):
        self.stopping = True
        self.server.close()
        self.cut()


class Broker:
    """Mosquitto on a loopback port of the run's; stopped, frozen, restarted."""

    def __init__(self, port, workdir):
        self.port = port
        self.conf = os.path.join(workdir, "mosquitto.conf")
        with open(self.conf, "w") as f:
            f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\npersistence false\n")
        self.err = os.path.join(workdir, "mosquitto.log")
        self.proc = None
        self.frozen = False

    def start(self):
        with open(self.err, "a") as err:
            self.proc = subprocess.Popen(["mosquitto", "-c", self.conf], stdout=err, stderr=err)
        wait_listening(self.port, 10.0)

    def stop(self):
        self.thaw()
        stop_process(self.proc)
        self.proc = None

    def freeze(self):
        if self.proc is not None and not self.frozen:
            self.proc.send_signal(signal.SIGSTOP)
            self.frozen = True

    def thaw(self):
        if self.proc is not None and self.frozen:
            self.proc.send_signal(signal.SIGCONT)
        self.frozen = False


class Service:
    """tavimo-cli serve --config FILE, started again after a stop as systemd
    would. Its stderr is read through a pipe (a file-size limit on the service
    must not cost the run its log) into serve.log with the run's offsets."""

    def __init__(self, exe, config, log_path, clock):
        self.exe, self.config, self.log_path, self.clock = exe, config, log_path, clock
        self.proc = None
        self.started_at = None
        self.incarnation = 0
        self.lines = []  # (offset s, incarnation, text) of every stderr line
        self.lock = threading.Lock()
        self.expected_exit = False

    def start(self):
        self.incarnation += 1
        self.expected_exit = False
        # every frame on the line, of this incarnation and the one before
        # (at most 20 MB each): the evidence when a value shown is not one
        # the simulator gave
        trace = os.path.join(os.path.dirname(self.log_path), f"trace-{self.incarnation % 2}.log")
        self.proc = subprocess.Popen([self.exe, "--trace", trace, "serve", "--config", self.config],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True, errors="replace")
        self.started_at = self.clock()
        threading.Thread(target=self._read, args=(self.proc, self.incarnation), daemon=True).start()

    def _read(self, proc, incarnation):
        with open(self.log_path, "a") as log:
            for line in proc.stderr:
                line = line.rstrip("\n")
                at = self.clock()
                with self.lock:
                    self.lines.append((at, incarnation, line))
                log.write(f"{at:9.3f} [{incarnation}] {line}\n")
                log.flush()

    @property
    def pid(self):
        return self.proc.pid if self.proc is not None and self.proc.poll() is None else None

    def signal(self, sig):
        if self.pid is not None:
            self.proc.send_signal(sig)

    def terminate(self, limit_s):
        """SIGTERM; returns (seconds to exit, exit status); a service that
        outlives limit_s + 3 s is killed (status None)."""
        self.expected_exit = True
        t0 = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        try:
            rc = self.proc.wait(limit_s + 3.0)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            rc = None
        return time.monotonic() - t0, rc

    def kill(self):
        self.expected_exit = True
        self.proc.kill()
        self.proc.wait()

    def said(self, incarnation, text):
        with self.lock:
            return any(i == incarnation and text in line for _, i, line in self.lines)

    def tail(self, n=25):
        with self.lock:
            return [f"{at:9.3f} [{i}] {line}" for at, i, line in self.lines[-n:]]
