"""N WebSocket clients on the live stream for SECONDS: per client the ticks
received and any gap, and over all of them the latency from the tick's time
to its arrival (p50, p99, max), printed as one line.

Usage: ws_latency.py PORT CLIENTS SECONDS
"""
import asyncio
import datetime
import json
import sys
import time

import websockets


async def client(port, seconds, lat, counts):
    got, gaps, last = 0, 0, None
    async with websockets.connect(f"ws://127.0.0.1:{port}/api/v1/stream", max_queue=None) as ws:
        end = time.time() + seconds
        while time.time() < end:
            try:
                text = await asyncio.wait_for(ws.recv(), 1)
            except asyncio.TimeoutError:
                continue
            now = time.time()
            v = json.loads(text)
            lat.append(now - datetime.datetime.fromisoformat(v["time"]).timestamp())
            if last is not None and v["tick"] != last + 1:
                gaps += 1
            last = v["tick"]
            got += 1
    counts.append((got, gaps))


async def main(port, n, seconds):
    lat, counts = [], []
    await asyncio.gather(*(client(port, seconds, lat, counts) for _ in range(n)))
    lat.sort()
    pick = lambda q: lat[min(len(lat) - 1, int(q * len(lat)))] * 1000
    print(f"{n} clients: ticks {[c[0] for c in counts]}, gaps {sum(c[1] for c in counts)}; "
          f"latency p50 {pick(0.5):.1f} ms, p99 {pick(0.99):.1f} ms, max {lat[-1] * 1000:.1f} ms")


asyncio.run(main(int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])))
