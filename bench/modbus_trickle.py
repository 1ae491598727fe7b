#!/usr/bin/python3
"""Answer times of a Modbus TCP client polling beside one that trickles.

Usage: modbus_trickle.py PORT SECONDS MODE, on 127.0.0.1 only.
  alone  a client reads 0..124 (03) 10 times a second for SECONDS; it
         prints its answers, the worst answer time and the median
  read   the same beside a client sending a read of 2 registers (12 bytes)
         one byte every 400 ms, again and again (reconnecting when dropped)
  write  the same beside one sending a write of 123 registers (259 bytes,
         the longest write) one byte every 400 ms
  hold   only the trickler of `write`; prints "trickling" once it has
         sent 2 bytes of a frame, and runs for SECONDS
"""
import socket
import statistics
import struct
import sys
import threading
import time

HOST = "127.0.0.1"
READ = struct.pack(">HHHBBHH", 1, 0, 6, 1, 3, 129, 2)
WRITE = bytes([0, 1, 0, 0, 0, 253, 1, 16, 0, 0, 0, 123, 246]) + bytes(range(246))


def trickle(port, frame, stop, counts, started=None):
    """Sends `frame` one byte every 400 ms until `stop`, on one connection
    while the server keeps it, then on a new one."""
    while not stop.is_set():
        s = socket.create_connection((HOST, port))
        try:
            while not stop.is_set():
                for i, byte in enumerate(frame):
                    if stop.wait(0.4):
                        return
                    s.send(bytes([byte]))
                    if i == 1 and started:
                        started.set()
                counts["frames"] += 1
        except OSError:
            counts["dropped"] += 1
        finally:
            s.close()


def answer(c, want_transaction):
    """Reads one whole answer; raises socket.timeout when it does not come."""
    data = b""
    need = 7
    while len(data) < need:
        chunk = c.recv(need - len(data))
        if not chunk:
            raise SystemExit("the polling client was closed by the server")
        data += chunk
        if len(data) == 7:
            need = 6 + struct.unpack(">H", data[4:6])[0]
    if struct.unpack(">H", data[0:2])[0] != want_transaction:
        raise SystemExit("an answer of another request")


def poll(port, seconds):
    c = socket.create_connection((HOST, port))
    end = time.monotonic() + seconds
    times = []
    unanswered = None
    transaction = 0
    next_read = time.monotonic()
    while time.monotonic() < end:
        transaction = (transaction + 1) & 0xFFFF
        asked = time.monotonic()
        c.sendall(struct.pack(">HHHBBHH", transaction, 0, 6, 1, 3, 0, 125))
        c.settimeout(max(0.1, end - asked))
        try:
            answer(c, transaction)
        except socket.timeout:
            unanswered = time.monotonic() - asked
            break
        times.append(time.monotonic() - asked)
        next_read += 0.1
        time.sleep(max(0.0, next_read - time.monotonic()))
    c.close()
    return times, unanswered


def main():
    port, seconds, mode = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    stop = threading.Event()
    counts = {"frames": 0, "dropped": 0}
    if mode == "hold":
        started = threading.Event()
        t = threading.Thread(target=trickle, args=(port, WRITE, stop, counts, started))
        t.start()
        started.wait()
        print("trickling", flush=True)
        stop.wait(seconds)
        stop.set()
        t.join()
        return
    trickler = None
    if mode in ("read", "write"):
        frame = READ if mode == "read" else WRITE
        trickler = threading.Thread(target=trickle, args=(port, frame, stop, counts))
        trickler.start()
        time.sleep(1.0)  # its first bytes are in
    times, unanswered = poll(port, seconds)
    stop.set()
    if trickler:
        trickler.join()
    line = f"{mode}: {len(times)} answers in {seconds:g} s"
    if times:
        line += f", worst {1000 * max(times):.1f} ms, median {1000 * statistics.median(times):.2f} ms"
    if unanswered is not None:
        line += f", one unanswered after {unanswered:.1f} s"
    if trickler:
        line += f"; trickler: {counts['frames']} frames whole, dropped {counts['dropped']} times"
    print(line, flush=True)


if __name__ == "__main__":
    main()
