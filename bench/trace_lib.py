"""What bench/trace_first.py and bench/trace_work.py share: reading a Wine relay trace, walking one
process's calls forward, and the table of medians per step.

A trace is the stderr of one bench_driver run under WINEDEBUG=+timestamp,+pid,+relay,+debugstr
with QB_MARKS=1 and the RelayInclude list of bench/run.sh: the driver's marks ("qb: ...") and the
program's calls carry one clock (Wine's millisecond timestamp). Every step runs from one call of
the program to the next, so the steps of a trace add up to its whole span.
"""
import re
import statistics

LINE = re.compile(r"^(\d+\.\d+):([0-9a-f]{4}):[0-9a-f]{4}:(.*)$")
MARK = re.compile(r'OutputDebugStringA "qb: ([^"]*)"')


def events(path):
    """[(ms, pid, text)] of the lines Wine stamped."""
    out = []
    for raw in open(path, encoding="utf-8", errors="replace"):
        m = LINE.match(raw.rstrip("\n"))
        if m:
            out.append((float(m.group(1)) * 1000.0, m.group(2), m.group(3)))
    return out


def marks(evs):
    """The driver's marks: {text: (ms, index, pid)}, the first of each."""
    out = {}
    for i, (t, pid, text) in enumerate(evs):
        m = MARK.search(text)
        if m:
            out.setdefault(m.group(1), (t, i, pid))
    return out


def med(vals):
    return statistics.median(vals) if vals else float("nan")


class Cursor:
    """Walks one process's lines forward: each find() starts where the last one matched."""

    def __init__(self, evs, pid, start):
        self.evs, self.pid, self.i = evs, pid, start

    def find(self, pattern, stop=None):
        rx = re.compile(pattern)
        for j in range(self.i, len(self.evs)):
            t, pid, text = self.evs[j]
            if stop is not None and t > stop:
                break
            if pid == self.pid and rx.search(text):
                self.i = j + 1
                return t
        raise LookupError(pattern)

    def last_before(self, pattern, until):
        """The time of the last line matching pattern before the next line matching until (which
        is not passed); (time, count of matches)."""
        rx, end = re.compile(pattern), re.compile(until)
        t, n = None, 0
        for j in range(self.i, len(self.evs)):
            tj, pid, text = self.evs[j]
            if pid != self.pid:
                continue
            if end.search(text):
                if t is None:
                    break
                return t, n
            if rx.search(text):
                t, n, self.i = tj, n + 1, j + 1
        raise LookupError(pattern)


class Steps:
    """The steps of one trace: each runs from the end of the one before to a given time."""

    def __init__(self, t0):
        self.rows, self.last = [], t0

    def to(self, name, t):
        self.rows.append((name, t - self.last))
        self.last = t


class Table:
    """The steps of several traces of one kind, by name in their first order, with their totals
    (the sum of a trace's steps) and the traces that could not be read."""

    def __init__(self, traces, fn):
        self.per, self.order, self.totals, self.failed, self.extras = {}, [], [], [], []
        for path in traces:
            try:
                rows, extra = fn(path)
            except (LookupError, KeyError, StopIteration, AttributeError) as e:
                self.failed.append("%s: step not found (%s)" % (path.rsplit("/", 1)[-1], e))
                continue
            for name, ms in rows:
                if name not in self.per:
                    self.order.append(name)
                self.per.setdefault(name, []).append(ms)
            self.totals.append(sum(ms for _, ms in rows))
            self.extras.append(extra)

    def lines(self, title, total):
        """Markdown: a row per step (median, min–max) and the total in bold."""
        out = ["| %s | ms (median) | min–max |" % title, "|---|---:|---:|"]
        for name in self.order:
            v = self.per[name]
            out.append("| %s | %.1f | %.0f–%.0f |" % (name, med(v), min(v), max(v)))
        t = self.totals
        out.append("| **%s (%d traces)** | **%.1f** | %.0f–%.0f |"
                   % (total, len(t), med(t), min(t), max(t)))
        return out

    def unreadable(self):
        return "%d unreadable: %s" % (len(self.failed), "; ".join(self.failed)) if self.failed else ""
