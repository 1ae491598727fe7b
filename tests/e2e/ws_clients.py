"""WebSocket clients for the live stream tests (python3-websockets).

stream PORT N: receives N messages from /api/v1/stream, one per output line.
stall PORT ERRFILE: one client connects with a small receive buffer and never
reads while another reads every message; once ERRFILE (the server's stderr)
says a client was dropped, the reader takes 10 more messages and the stalled
client reads what it was sent. Prints one JSON object: the reader's messages,
the stalled client's messages, the close code and reason it got and
whether the server closed the connection right after its closing frame.
big PORT ANNOUNCED SENT: one client announces a message of ANNOUNCED bytes
and sends SENT bytes of it (megabytes both) while reading what comes back;
prints the close code and reason it got (null when none came in 30 s).
"""
import asyncio
import base64
import json
import os
import signal
import socket
import struct
import sys
import threading

import websockets


async def stream(port, n):
    async with websockets.connect(f"ws://127.0.0.1:{port}/api/v1/stream", max_queue=None) as ws:
        for _ in range(n):
            print(await ws.recv(), flush=True)


def stalled_socket(port, rcvbuf=2048):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)  # byte by byte: nothing after the handshake is read yet
    assert head.startswith(b"HTTP/1.1 101"), head
    return s


def read_frames(s, timeout=120):
    """Every frame until the close frame: (texts, close code, reason)."""
    s.settimeout(timeout)
    data = b""
    texts = []

    def need(n):
        nonlocal data
        while len(data) < n:
            chunk = s.recv(65536)
            if not chunk:
                raise EOFError("closed without a close frame")
            data += chunk

    while True:
        need(2)
        opcode = data[0] & 0x0F
        length = data[1] & 0x7F
        at = 2
        if length == 126:
            need(4)
            length = struct.unpack(">H", data[2:4])[0]
            at = 4
        elif length == 127:
            need(10)
            length = struct.unpack(">Q", data[2:10])[0]
            at = 10
        need(at + length)
        payload = data[at:at + length]
        data = data[at + length:]
        if opcode == 1:
            texts.append(payload.decode())
        elif opcode == 8:
            code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None
            return texts, code, payload[2:].decode()


async def stall(port, err_path):
    stalled = stalled_socket(port)
    got = []
    async with websockets.connect(f"ws://127.0.0.1:{port}/api/v1/stream", max_queue=None) as ws:
        async def dropped():
            for _ in range(1500):  # 300 s at most
                if "dropped" in open(err_path, encoding="utf-8", errors="replace").read():
                    return
                await asyncio.sleep(0.2)
            print(json.dumps({"reader": got, "stalled": [], "code": None, "reason": "never dropped"}))
            sys.exit(1)

        waiting = asyncio.ensure_future(dropped())
        while not waiting.done():
            try:
                got.append(await asyncio.wait_for(ws.recv(), 1))
            except asyncio.TimeoutError:
                pass
        for _ in range(10):
            got.append(await ws.recv())
    texts, code, reason = read_frames(stalled)
    stalled.settimeout(10)
    try:
        closed = stalled.recv(1) == b""
    except OSError:
        closed = False
    print(json.dumps({"reader": got, "stalled": texts, "code": code, "reason": reason, "closed": closed}))


def big(port, announced_mb, sent_mb):
    s = stalled_socket(port, rcvbuf=0)
    mask = os.urandom(4)
    s.sendall(bytes([0x82, 0x80 | 127]) + struct.pack(">Q", announced_mb << 20) + mask)

    def send():
        chunk = bytes(1 << 20)  # zeros, masked or not: the server lets them go
        try:
            for _ in range(sent_mb):
                s.sendall(chunk)
        except OSError:
            pass  # closed by the server on the way

    sender = threading.Thread(target=send, daemon=True)
    sender.start()
    def too_long(*_):
        raise TimeoutError("no closing frame within 30 s")

    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(30)  # the ticks keep coming: a deadline for the whole wait
    try:
        _, code, reason = read_frames(s, 30)
    except (OSError, EOFError) as e:
        code, reason = None, str(e)
    signal.alarm(0)
    print(json.dumps({"code": code, "reason": reason}))


if __name__ == "__main__":
    if sys.argv[1] == "stream":
        asyncio.run(stream(int(sys.argv[2]), int(sys.argv[3])))
    elif sys.argv[1] == "big":
        big(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
    else:
        asyncio.run(stall(int(sys.argv[2]), sys.argv[3]))
