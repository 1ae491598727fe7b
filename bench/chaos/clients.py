"""The run's clients of the service: a PLC polling Modbus, WebSocket readers,
an HTTP poller and an MQTT subscriber, each handing what it was told to the
value checks; and the hostile ones the schedule starts and stops (stalled,
trickling, garbage, flood, churn)."""

import asyncio
import http.client
import json
import random
import socket
import struct
import threading
import time

from checks import iso_ms

MODBUS_READ = 3


def modbus_request(tid, address, count):
    return struct.pack(">HHHBBHH", tid, 0, 6, 1, MODBUS_READ, address, count)


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


def modbus_read(sock, tid, address, count):
    sock.sendall(modbus_request(tid, address, count))
    head = recv_exact(sock, 7)
    _, _, length, _ = struct.unpack(">HHHB", head)
    body = recv_exact(sock, length - 1)
    if body[0] != MODBUS_READ or body[1] != 2 * count:
        raise OSError(f"exception or short answer {body[:3].hex()}")
    return struct.unpack(f">{count}H", body[2:])


class Loop(threading.Thread):
    """A client thread that runs until stopped, reconnecting after failures."""

    def __init__(self, name):
        super().__init__(name=name, daemon=True)
        self.stopping = threading.Event()
        self.count = 0  # answers or messages taken

    def stop(self):
        self.stopping.set()


class PlcPoller(Loop):
    """Reads the whole map five times a second: each controller's value while
    fresh or held against what it said, and every block of one tick."""

    def __init__(self, port, values, violations):
        super().__init__("plc")
        self.port, self.values, self.violations = port, values, violations

    def run(self):
        tid = 0
        while not self.stopping.is_set():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=2.0) as s:
                    while not self.stopping.is_set():
                        tid = (tid + 1) & 0xFFFF
                        regs = modbus_read(s, tid, 0, 125)
                        self._check(regs)
                        self.count += 1
                        time.sleep(0.2)
            except OSError:
                time.sleep(0.3)

    def _check(self, regs):
        ticks = set()
        for n in range(8):
            r = regs[16 * n:16 * n + 16]
            if len(r) < 12 or r[3] == 0:
                continue
            ticks.add((r[4] << 16) | r[5])
            if r[3] in (1, 2):
                raw = struct.pack(">HH", r[0], r[1])
                tick_ms = (r[6] << 48) | (r[7] << 32) | (r[8] << 16) | r[9]
                age = r[11]
                lo, hi = (tick_ms - age - 150, tick_ms - age + 50) if age < 65535 else (tick_ms - 3_600_000, tick_ms + 50)
                self.values.expect_f32("modbus", n, raw, lo, hi, f"registers {16 * n}.. {list(r)}")
        if len(ticks) > 1:
            self.violations.add("modbus", f"one read holds registers of ticks {sorted(ticks)}: {list(regs)}")


def check_reading(values, source, reading, tick_ms, evidence):
    if "value" not in reading or reading.get("value") is None:
        return
    age = reading.get("age_ms")
    lo = tick_ms - age - 150 if age is not None else tick_ms - 1200
    values.expect_text(source, reading["id"], json.dumps(reading["value"]), lo, tick_ms + 50, evidence)


class HttpPoller(Loop):
    def __init__(self, port, values):
        super().__init__("http")
        self.port, self.values = port, values

    def run(self):
        while not self.stopping.is_set():
            try:
                c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=2.0)
                c.request("GET", "/api/v1/values")
                r = c.getresponse()
                body = r.read()
                c.close()
                if r.status == 200:
                    doc = json.loads(body)
                    t = iso_ms(doc["time"])
                    for reading in doc.get("controllers", []):
                        check_reading(self.values, "http", reading, t, body.decode()[:400])
                    self.count += 1
            except (OSError, ValueError, http.client.HTTPException):
                pass
            time.sleep(0.5)


class WsReader(Loop):
    """A WebSocket reader of /api/v1/stream (python3-websockets)."""

    def __init__(self, port, values, name):
        super().__init__(name)
        self.port, self.values = port, values

    def run(self):
        import websockets  # noqa: imported here, only this client needs it

        async def read():
            while not self.stopping.is_set():
                try:
                    async with websockets.connect(f"ws://127.0.0.1:{self.port}/api/v1/stream",
                                                  open_timeout=2, close_timeout=1) as ws:
                        while not self.stopping.is_set():
                            msg = await asyncio.wait_for(ws.recv(), 3.0)
                            doc = json.loads(msg)
                            t = iso_ms(doc["time"])
                            for reading in doc.get("controllers", []):
                                check_reading(self.values, self.name, reading, t, msg[:400])
                            self.count += 1
                except Exception:  # closed, refused, timed out: connect again
                    await asyncio.sleep(0.3)

        asyncio.run(read())


def mqtt_packet(kind, body):
    length = len(body)
    out = bytearray([kind])
    while True:
        byte = length % 128
        length //= 128
        out.append(byte | (0x80 if length else 0))
        if not length:
            return bytes(out) + body


def mqtt_string(s):
    b = s.encode()
    return struct.pack(">H", len(b)) + b


class MqttSubscriber(Loop):
    """Subscribes to PREFIX/# over MQTT 3.1.1 (its own few lines of it), writes
    every message to a file and checks each fresh reading."""

    def __init__(self, port, prefix, values, out_path):
        super().__init__("mqtt")
        self.port, self.prefix, self.values, self.out_path = port, prefix, values, out_path

    def run(self):
        with open(self.out_path, "a") as out:
            while not self.stopping.is_set():
                try:
                    self._session(out)
                except (OSError, ValueError):
                    time.sleep(0.3)

    def _session(self, out):
        with socket.create_connection(("127.0.0.1", self.port), timeout=2.0) as s:
            connect = mqtt_string("MQTT") + bytes([4, 2]) + struct.pack(">H", 30) + mqtt_string("chaos-sub")
            s.sendall(mqtt_packet(0x10, connect))
            s.sendall(mqtt_packet(0x82, struct.pack(">H", 1) + mqtt_string(self.prefix + "/#") + b"\x00"))
            s.settimeout(1.0)
            last_ping = time.monotonic()
            buf = b""
            while not self.stopping.is_set():
                if time.monotonic() - last_ping > 10:
                    s.sendall(b"\xc0\x00")
                    last_ping = time.monotonic()
                try:
                    chunk = s.recv(65536)
                except socket.timeout:
                    continue
                if not chunk:
                    raise OSError("broker closed")
                buf += chunk
                buf = self._packets(buf, out)

    def _packets(self, buf, out):
        while len(buf) >= 2:
            length, mult, i = 0, 1, 1
            while True:
                if i >= len(buf):
                    return buf
                length += (buf[i] & 0x7F) * mult
                mult *= 128
                i += 1
                if not buf[i - 1] & 0x80:
                    break
            if len(buf) < i + length:
                return buf
            kind, body, buf = buf[0], buf[i:i + length], buf[i + length:]
            if kind >> 4 == 3:
                tl = struct.unpack(">H", body[:2])[0]
                topic = body[2:2 + tl].decode()
                skip = 2 if (kind >> 1) & 3 else 0
                payload = body[2 + tl + skip:].decode(errors="replace")
                out.write(f"{topic} {payload}\n")
                out.flush()
                self.count += 1
                self._check(topic, payload)
        return buf

    def _check(self, topic, payload):
        tail = topic[len(self.prefix) + 1:]
        if not tail.startswith("ID") or "/" in tail:
            return
        doc = json.loads(payload)
        if doc.get("state") == "fresh" and "value" in doc:
            check_reading(self.values, "mqtt", doc, iso_ms(doc["time"]), payload[:400])


# Hostile clients: each runs from start() to stop().

class Hostile(Loop):
    def __init__(self, name, modbus_port, http_port, params):
        super().__init__(name)
        self.modbus_port, self.http_port, self.params = modbus_port, http_port, params
        self.sockets = []

    def connect(self, port, rcvbuf=None):
        s = socket.socket()
        if rcvbuf:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        s.settimeout(2.0)
        s.connect(("127.0.0.1", port))
        self.sockets.append(s)
        return s

    def close_all(self):
        for s in self.sockets:
            try:
                s.close()
            except OSError:
                pass
        self.sockets = []

    def run(self):
        try:
            self.act()
        except OSError:
            pass
        self.stopping.wait()
        self.close_all()


WS_HANDSHAKE = ("GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode()


class StalledReaders(Hostile):
    """WebSocket clients that open the stream and never read a byte."""

    def act(self):
        for _ in range(self.params.get("count", 1)):
            self.connect(self.http_port, rcvbuf=4096).sendall(WS_HANDSHAKE)


class TricklingModbus(Hostile):
    """A Modbus client that sends its request one byte every 400 ms."""

    def act(self):
        while not self.stopping.is_set():
            try:
                s = self.connect(self.modbus_port)
                for b in modbus_request(7, 0, 16):
                    s.sendall(bytes([b]))
                    if self.stopping.wait(0.4):
                        return
            except OSError:
                self.stopping.wait(0.3)
            self.close_all()


class Garbage(Hostile):
    """Seeded random bytes to the Modbus and web ports, a connection each."""

    def act(self):
        rng = random.Random(self.params.get("bytes_seed", 0))
        while not self.stopping.is_set():
            try:
                s = self.connect(rng.choice([self.modbus_port, self.http_port]))
                s.sendall(bytes(rng.randrange(256) for _ in range(rng.randint(1, 3000))))
            except OSError:
                pass
            self.stopping.wait(0.1)
            self.close_all()


class Flood(Hostile):
    """Many Modbus clients asking at once, many web connections holding a
    half-sent head."""

    def act(self):
        for _ in range(self.params.get("modbus", 8)):
            try:
                self.connect(self.modbus_port).sendall(modbus_request(1, 0, 125))
            except OSError:
                pass
        for _ in range(self.params.get("http", 8)):
            try:
                self.connect(self.http_port).sendall(b"GET /api/v1/values HTTP/1.1\r\nHost: 127")
            except OSError:
                pass


class Churn(Hostile):
    """Clients that connect, take an answer or a message, and go, over and over."""

    def act(self):
        while not self.stopping.is_set():
            try:
                s = self.connect(self.http_port)
                s.sendall(WS_HANDSHAKE)
                s.recv(1024)
                self.close_all()
                s = self.connect(self.modbus_port)
                modbus_read(s, 2, 128, 3)
            except OSError:
                pass
            self.close_all()
            self.stopping.wait(0.05)


HOSTILE = {
    "client-stall": StalledReaders,
    "client-trickle": TricklingModbus,
    "client-garbage": Garbage,
    "client-flood": Flood,
    "client-churn": Churn,
}
