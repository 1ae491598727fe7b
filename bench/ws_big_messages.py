"""CLIENTS raw WebSocket clients of /api/v1/stream on 127.0.0.1:PORT, each
sending one binary message of MEGABYTES (its frame header announces the whole
size, then the payload follows in 1 MiB pieces) while reading what the server
sends. A client stops when it is closed, or 10 s after it has sent it all.
Prints one line: per client the close code it got ("-" for none), the
megabytes it had sent and the seconds it took.

Usage: ws_big_messages.py PORT CLIENTS MEGABYTES
"""
import base64
import os
import socket
import struct
import sys
import threading
import time


def client(port, megabytes, results, i):
    s = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)
    s.sendall(bytes([0x82, 0x80 | 127]) + struct.pack(">Q", megabytes << 20) + os.urandom(4))
    sent = [0]
    chunk = bytes(1 << 20)

    def send():
        try:
            for _ in range(megabytes):
                s.sendall(chunk)
                sent[0] += 1
        except OSError:
            pass

    sender = threading.Thread(target=send, daemon=True)
    sender.start()
    start = time.monotonic()
    s.settimeout(1)
    code = "-"
    data = b""
    done_at = None
    try:
        while True:  # frames until a closing one
            if not sender.is_alive():
                done_at = done_at or time.monotonic()
                if time.monotonic() - done_at > 10:
                    break
            try:
                piece = s.recv(65536)
            except socket.timeout:
                continue
            if not piece:
                break
            data += piece
            while len(data) >= 2:
                length, at = data[1] & 0x7F, 2
                if length == 126:
                    length, at = struct.unpack(">H", data[2:4])[0], 4
                elif length == 127:
                    length, at = struct.unpack(">Q", data[2:10])[0], 10
                if len(data) < at + length:
                    break
                if data[0] & 0x0F == 8:
                    code = struct.unpack(">H", data[at:at + 2])[0]
                    raise StopIteration
                data = data[at + length:]
    except (StopIteration, OSError):
        pass
    s.shutdown(socket.SHUT_RDWR)
    sender.join(5)
    results[i] = f"{code}/{sent[0]}MB/{time.monotonic() - start:.1f}s"
    s.close()


def main():
    port, clients, megabytes = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    results = [None] * clients
    threads = [threading.Thread(target=client, args=(port, megabytes, results, i)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("close code/MB sent/seconds per client: " + " ".join(results))


if __name__ == "__main__":
    main()
