"""The invariants: every value shown is one the simulator gave that
controller at that time; recordings hold whole lines in time order at the
tick's cadence; files the service does not own stay as they were; the
service's memory, threads and descriptors do not grow."""

import bisect
import datetime
import glob
import hashlib
import os
import re
import struct
import threading
import time
from decimal import Decimal, InvalidOperation


def iso_ms(text):
    return int(datetime.datetime.fromisoformat(text).timestamp() * 1000 + 0.5)


def now_ms():
    return int(time.time() * 1000)


def units_of(text):
    """A value's text (four decimals, "." or ",") as integer 0.0001 units."""
    try:
        d = Decimal(text.replace(",", "."))
    except InvalidOperation:
        return None
    u = d * 10000
    return int(u) if u == u.to_integral_value() else None


def f32_of_units(units):
    return struct.pack(">f", units / 10000.0)


class Violations:
    def __init__(self):
        self.items = []
        self.lock = threading.Lock()
        self.event = threading.Event()

    def add(self, invariant, evidence):
        with self.lock:
            self.items.append((invariant, evidence))
        self.event.set()


ANSWER = re.compile(r"^(\d+) (\d) %..\$RMD\d([+-]\d+\.\d{4})\*\*<CR>$")


class ValueLog:
    """What the simulator said (its --log-values file), read as it grows, and
    the checks waiting for it: each shown value must be one the controller
    said within the time window its reading allows."""

    SETTLE_MS = 1500  # a check waits this long past its window for the log

    def __init__(self, path, violations, transit):
        # transit(lo, hi): how much older than its reading time an answer may
        # be, when a device server held or trickled it on its way (the
        # program times a reading when it arrives, as it must)
        self.path, self.violations, self.transit = path, violations, transit
        self.offset = 0
        self.rest = b""
        self.said = {n: ([], []) for n in range(8)}  # id -> (times, units)
        self.pending = []
        self.lock = threading.Lock()
        self.checked = {}

    def _read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        self.offset += len(data)
        lines = (self.rest + data).split(b"\n")
        self.rest = lines.pop()
        for line in lines:
            m = ANSWER.match(line.decode(errors="replace"))
            if m:  # a garbled or absurd answer is no value
                times, units = self.said[int(m.group(2))]
                times.append(int(m.group(1)))
                units.append(units_of(m.group(3)))

    def expect_text(self, source, ident, text, lo, hi, evidence):
        u = units_of(text)
        with self.lock:
            self.pending.append((hi, source, ident, ("units", u, text), lo, evidence))

    def expect_f32(self, source, ident, raw, lo, hi, evidence):
        with self.lock:
            self.pending.append((hi, source, ident, ("f32", raw, struct.unpack(">f", raw)[0]), lo, evidence))

    def check_due(self, final=False):
        with self.lock:
            self._read()
            limit = now_ms() - self.SETTLE_MS
            due = [p for p in self.pending if final or p[0] <= limit]
            self.pending = [p for p in self.pending if not (final or p[0] <= limit)]
        for hi, source, ident, (kind, value, shown), lo, evidence in due:
            self.checked[source] = self.checked.get(source, 0) + 1
            times, units = self.said.get(ident, ([], []))
            lo -= self.transit(lo, hi)
            i = bisect.bisect_left(times, lo)
            j = bisect.bisect_right(times, hi)
            window = units[i:j]
            ok = value in window if kind == "units" else any(f32_of_units(u) == value for u in window if u is not None)
            if not ok:
                near = [(times[k], units[k]) for k in range(max(0, i - 3), min(len(times), j + 3))]
                self.violations.add(
                    "value", f"{source}: ID{ident} showed {shown}, which it did not say between {lo} and {hi} ms "
                    f"(it said, ms and units, around then: {near}); shown in: {evidence}")


class Recordings:
    """Every recording file, read as it grows: whole lines, the header's
    columns, times increasing, values the controller said since the line
    before, and the tick's cadence where the line was expected to answer."""

    TICK_MS = 200
    GAP_MS = 5 * TICK_MS

    def __init__(self, folder, pattern, values, violations, cadence_expected):
        self.folder, self.pattern, self.values, self.violations = folder, pattern, values, violations
        self.cadence_expected = cadence_expected  # callable(ms_from, ms_to) -> bool
        self.files = {}  # path -> state dict
        self.lines = 0
        self.last_time_ms = None

    def scan(self, final=False, torn_allowed=(), foreign=()):
        paths = sorted(p for p in glob.glob(os.path.join(self.folder, self.pattern)) if p not in foreign)
        for path in paths:
            st = self.files.setdefault(path, {"offset": 0, "rest": b"", "header": None, "prev": None})
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                self.violations.add("files", f"{path}: the recording vanished")
                continue
            kept = st["offset"] - len(st["rest"])
            if len(data) < kept:
                self.violations.add("files", f"{path}: {kept - len(data)} bytes of whole lines were taken away")
                continue
            if len(data) < st["offset"]:  # a torn last record cut on appending
                st["rest"], st["offset"] = b"", kept
            new = data[st["offset"]:]
            st["offset"] = len(data)
            lines = (st["rest"] + new).split(b"\n")
            st["rest"] = lines.pop()
            for line in lines:
                self._line(path, st, line.decode("utf-8", errors="replace"))
        if final:
            for path, st in self.files.items():
                if st["rest"] and path not in torn_allowed:
                    self.violations.add("files", f"{path}: ends with a part of a line: {st['rest'][:200]!r}")

    def _line(self, path, st, line):
        line = line.rstrip("\r")
        if st["header"] is None:
            cells = line.split(",")
            ids = [int(m.group(1)) for c in cells[1::2] for m in [re.match(r"ID(\d)", c)] if m]
            if not line.startswith("time") or len(ids) * 2 + 1 != len(cells):
                self.violations.add("files", f"{path}: the first line is no recording header: {line[:200]!r}")
            st["header"] = ids
            return
        cells = line.split(",")
        ids = st["header"]
        if len(cells) != 2 * len(ids) + 1:
            self.violations.add("files", f"{path}: a line of {len(cells)} cells under a header of "
                                f"{2 * len(ids) + 1}: {line[:200]!r}")
            return
        try:
            t = iso_ms(cells[0])
        except ValueError:
            self.violations.add("files", f"{path}: a line without its time: {line[:200]!r}")
            return
        prev = st["prev"]
        if prev is not None and t <= prev:
            self.violations.add("files", f"{path}: time {cells[0]} does not follow the line before's ({prev} ms)")
        if prev is not None and t - prev > self.GAP_MS and self.cadence_expected(prev, t):
            self.violations.add("cadence", f"{path}: {t - prev} ms between two lines while the line answered "
                                f"and the service ran: ...{line[:120]!r}")
        since = max(prev if prev is not None else t - 1000, t - 1000)
        for k, ident in enumerate(ids):
            value, judgement = cells[1 + 2 * k], cells[2 + 2 * k]
            # fresh: a value and its judgement ("-" before the lamps were read);
            # held: both empty; silent or lost: no value and "-"
            if judgement not in (("HI", "GO", "LO", "ALARM", "-") if value else ("", "-", "ALARM")):
                self.violations.add("files", f"{path}: ID{ident}'s cells {value!r}, {judgement!r} are no reading's: "
                                    f"{line[:200]!r}")
            if value:
                # fresh: read since the line before, or a little before it and
                # not yet taken then (the pump's period reaches back one tick)
                self.values.expect_text("recording", ident, value, since - self.TICK_MS - 150, t + 50,
                                        f"{os.path.basename(path)}: {st.get('prev_line', '')[:200]!r} then {line[:200]!r}")
        st["prev"] = t
        st["prev_line"] = line
        self.lines += 1
        self.last_time_ms = t if self.last_time_ms is None else max(self.last_time_ms, t)


class Planted:
    """Files the service must never change: planted beside its recording,
    and its configuration (which the run itself rewrites for SIGHUP)."""

    def __init__(self, violations):
        self.violations = violations
        self.sums = {}

    @staticmethod
    def _sum(path):
        try:
            with open(path, "rb") as f:
                return hashlib.sha256(f.read()).hexdigest()
        except FileNotFoundError:
            return None

    def plant(self, path, content):
        with open(path, "wb") as f:
            f.write(content)
        self.sums[path] = self._sum(path)

    def written_by_run(self, path):
        self.sums[path] = self._sum(path)

    def check(self):
        for path, want in self.sums.items():
            got = self._sum(path)
            if got != want:
                self.violations.add("files", f"{path}, a file the service must not write, changed "
                                    f"({'removed' if got is None else 'contents differ'})")


def proc_figures(pid):
    """(VmRSS kB, threads, descriptors) of a live process, or None."""
    try:
        with open(f"/proc/{pid}/status") as f:
            status = f.read()
        rss = int(re.search(r"VmRSS:\s+(\d+)", status).group(1))
        threads = int(re.search(r"Threads:\s+(\d+)", status).group(1))
        fds = len(os.listdir(f"/proc/{pid}/fd"))
        return rss, threads, fds
    except (OSError, AttributeError):
        return None


class Growth:
    """Samples of each service process; at the end, each one that lived long
    enough is compared window to window: the median of its last fifth against
    that of its second fifth (the first holds the start: caches, the first
    clients). Medians, because a client fault that is running at the moment
    of a sample adds its descriptors and threads for a while and then gives
    them back; what stays is growth. A changed configuration (an output
    turned off or on) begins a span of its own. Only samples taken while no client
    fault runs (nor for a second after one) are compared: floods and stalls
    that last through most of a short life's last fifth would otherwise be
    taken for growth."""

    MIN_LIFE_S = 40
    RSS_SLACK = (1.25, 4096)   # factor, kB
    THREAD_SLACK = 3
    FD_SLACK = 6

    def __init__(self, violations):
        self.violations = violations
        self.samples = {}  # incarnation -> [(offset s, rss, threads, fds)]

    @staticmethod
    def name(key):
        """A span's key: an incarnation, or (incarnation, configuration
        changes before it), each change of outputs beginning a span."""
        if isinstance(key, tuple):
            return f"{key[0]}" + (f" (after configuration change {key[1]})" if key[1] else "")
        return f"{key}"

    def sample(self, incarnation, pid, at, age, quiet=True):
        if age < 2.0:  # not before the program is running (not the fork that starts it)
            return
        fig = proc_figures(pid)
        if fig:
            self.samples.setdefault(incarnation, []).append((at, *fig, quiet))

    def summary(self):
        out = []
        for inc, s in sorted(self.samples.items()):
            if s:
                out.append(f"service {self.name(inc)}: {s[-1][0] - s[0][0]:.0f} s, VmRSS {min(x[1] for x in s)}-"
                           f"{max(x[1] for x in s)} kB, threads {min(x[2] for x in s)}-{max(x[2] for x in s)}, "
                           f"descriptors {min(x[3] for x in s)}-{max(x[3] for x in s)}")
        return out

    def check(self):
        def median(xs):
            xs = sorted(xs)
            return xs[len(xs) // 2]

        for inc, every in self.samples.items():
            s = [x for x in every if x[4]]
            if len(s) < 10 or s[-1][0] - s[0][0] < self.MIN_LIFE_S:
                continue
            fifth = len(s) // 5
            early, late = s[fifth:2 * fifth], s[-fifth:]
            for k, name, limit in ((1, "VmRSS kB", lambda e: e * self.RSS_SLACK[0] + self.RSS_SLACK[1]),
                                   (2, "threads", lambda e: e + self.THREAD_SLACK),
                                   (3, "descriptors", lambda e: e + self.FD_SLACK)):
                e, l = median(x[k] for x in early), median(x[k] for x in late)
                if l > limit(e):
                    self.violations.add("growth", f"service {self.name(inc)}: {name} grew from a median of {e} "
                                        f"to {l} over {s[-1][0] - s[0][0]:.0f} s (allowed up to {limit(e):.0f}); "
                                        f"samples (s, value): {[(round(x[0], 1), x[k]) for x in s]}")
