"""The fault schedule: drawn whole from the seed before the run starts, so
the same seed gives the same faults at the same offsets."""

import random
from dataclasses import dataclass, field

# kind: (resource or resources it holds, weight, shortest and longest duration in s)
KINDS = {
    # the line: the simulator stopped and started again behind the same link
    "line-lost": ("line", 3, 1.0, 5.0),
    "line-other-ids": ("line", 2, 0.5, 3.0),
    "line-other-speed": ("line", 2, 0.5, 3.0),
    "controller-silent": ("line", 2, 0.0, 0.0),
    "answers-garbled": ("line", 2, 0.0, 0.0),
    "answers-absurd": ("line", 2, 0.0, 0.0),
    # the device server in front of the line (while the service uses TCP)
    "proxy-stall": ("proxy", 2, 1.0, 6.0),
    "proxy-trickle": ("proxy", 2, 1.0, 6.0),
    "proxy-cut": ("proxy", 1, 0.0, 0.0),
    # the broker
    "broker-stop": ("broker", 2, 1.0, 8.0),
    "broker-freeze": ("broker", 3, 1.0, 8.0),
    "broker-restart": ("broker", 2, 0.0, 0.0),
    # the service restarted while the broker is away, and the broker back
    # only later: its probes run while the service opens its port anew
    "broker-away-restart": (("broker", "service"), 2, 4.0, 12.0),
    # the disk
    "file-size-limit": ("disk", 2, 1.0, 5.0),
    "disk-full": ("disk", 2, 1.0, 5.0),
    # the service
    "sighup-same": ("service", 2, 0.0, 0.0),
    "sighup-changed": ("service", 2, 0.0, 0.0),
    "sigterm-restart": ("service", 2, 0.0, 0.0),
    "kill9-restart": ("service", 2, 0.0, 0.0),
    # clients
    "client-stall": ("clients", 2, 2.0, 10.0),
    "client-trickle": ("clients", 2, 2.0, 8.0),
    "client-garbage": ("clients", 2, 1.0, 5.0),
    "client-flood": ("clients", 2, 1.0, 5.0),
    "client-churn": ("clients", 2, 1.0, 5.0),
}

# Two client faults may run at once; every other resource holds one.
CAPACITY = {"clients": 2}
WARM_UP_S = 4.0
QUIET_END_S = 8.0
SETTLE_S = 1.0


@dataclass
class Event:
    at: float        # seconds from the start of the run
    kind: str
    duration: float
    params: dict = field(default_factory=dict)

    def describe(self):
        extra = " ".join(f"{k}={v}" for k, v in sorted(self.params.items()))
        return f"{self.at:8.2f}s {self.kind:18} {self.duration:5.2f}s {extra}".rstrip()


def _params(rng, kind):
    if kind == "line-other-ids":
        ids = sorted(rng.sample(range(8), rng.randint(1, 5)))
        return {"ids": ",".join(map(str, ids))}
    if kind == "line-other-speed":
        return {"baud": rng.choice([9600, 38400, 0])}  # 0: unpaced again
    if kind in ("controller-silent", "answers-garbled", "answers-absurd"):
        return {"count": rng.randint(1, 30)}
    if kind == "proxy-trickle":
        return {"byte_ms": rng.choice([20, 50, 150])}
    if kind in ("sigterm-restart", "kill9-restart"):
        return {"port": rng.choice(["link", "link", "tcp"]), "down_s": round(rng.uniform(0.2, 1.5), 2)}
    if kind == "broker-away-restart":
        return {"port": rng.choice(["link", "link", "tcp"]), "gap_s": round(rng.uniform(0.2, 1.0), 2)}
    if kind == "sighup-changed":
        # an output may be turned off (until the next change turns it on)
        return {"rotate": rng.choice(["0.1", "0.2", "hourly"]), "subgroup": rng.choice([1, 3, 5]),
                "off": rng.choice(["none", "none", "publish", "web", "modbus", "spc"])}
    if kind == "client-stall":
        return {"count": rng.randint(1, 3)}
    if kind == "client-flood":
        return {"modbus": rng.randint(4, 12), "http": rng.randint(4, 20)}
    if kind == "client-garbage":
        return {"bytes_seed": rng.randrange(1 << 30)}
    return {}


def draw(seed, seconds, left_out=()):
    """Events from WARM_UP_S to seconds - QUIET_END_S, several at a time on
    different resources; a draw whose resource is busy is skipped (the draw
    itself still counts, so the stream stays the seed's). Kinds left out are
    never drawn (a long run without restarts measures growth)."""
    rng = random.Random(seed)
    kinds = [k for k in KINDS if k not in left_out]
    weights = [KINDS[k][1] for k in kinds]
    busy = {}  # resource -> end times of its running events
    events = []
    t = WARM_UP_S
    while True:
        t += rng.uniform(0.3, 2.5)
        kind = rng.choices(kinds, weights)[0]
        resources, _, lo, hi = KINDS[kind]
        if isinstance(resources, str):
            resources = (resources,)
        duration = round(rng.uniform(lo, hi), 2)
        params = _params(rng, kind)
        if t + duration > seconds - QUIET_END_S:
            break
        running = {r: [e for e in busy.get(r, []) if e > t] for r in resources}
        busy.update(running)
        if any(len(ends) >= CAPACITY.get(r, 1) for r, ends in running.items()):
            continue
        # a restart's resource is held until the service is started again
        held = max(duration, params.get("down_s", 0), params.get("gap_s", 0))
        for ends in running.values():
            ends.append(t + held + SETTLE_S)
        events.append(Event(round(t, 2), kind, duration, params))
    return events
