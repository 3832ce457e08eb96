#!/usr/bin/env python3
"""Where the time goes from the EXECUTE click to the completion page: one table from traced runs.

Each trace is the stderr of one `bench_driver install-ours` run under
WINEDEBUG=+timestamp,+pid,+relay,+debugstr with QB_MARKS=1 and the RelayInclude list of
bench/run.sh: the driver's marks ("qb: ...") and the installer's calls carry one clock (Wine's
millisecond timestamp). Every step runs from one call of the installer to the next, so the steps
add up to the whole span from the click to the driver seeing the page answer.

usage: trace_work.py <raw.txt or -> <trace>...   (prints Markdown; raw.txt gives the untraced
                                                 medians of the same run for comparison)
"""
import re
import statistics
import sys

LINE = re.compile(r"^(\d+\.\d+):([0-9a-f]{4}):[0-9a-f]{4}:(.*)$")
FILES = ["quillet.exe", "Setup.ini", "paxlib9x.dll", "paxlibnt.dll", "Backup.ini", "quillet.dll"]
LINKS = ["Startup", "Programs menu", "Desktop"]


def events(path):
    out = []
    for raw in open(path, encoding="utf-8", errors="replace"):
        m = LINE.match(raw.rstrip("\n"))
        if m:
            out.append((float(m.group(1)) * 1000.0, m.group(2), m.group(3)))
    return out


class Cursor:
    """Walks the installer's lines forward: each find() starts where the last one matched."""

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


def steps(path):
    """[(step, ms)] of one trace, in order; LookupError when the trace lacks a step."""
    evs = events(path)
    mark = {}
    for i, (t, pid, text) in enumerate(evs):
        m = re.search(r'OutputDebugStringA "qb: ([^"]*)"', text)
        if m:
            mark.setdefault(m.group(1), (t, i))
    t_click, i_click = mark["EXECUTE clicked"]
    t_done = mark["completion page answers"][0]
    pid = next(p for t, p, x in evs[i_click:] if "msg=BM_CLICK" in x)
    c = Cursor(evs, pid, i_click)
    out, writes = [], []
    last = [t_click]

    def to(name, t):
        out.append((name, t - last[0]))
        last[0] = t

    to("the posted click reaches the button (message loop)", c.find(r"Call window proc .*msg=BM_CLICK"))
    to("the button's click notification to the confirmation page (OnExecute starts)",
       c.find(r"Call dialog proc .*msg=WM_COMMAND,wp=000003f2"))
    c.find(r"Call user32\.SetCursor")
    to("wait cursor shown", c.find(r"Ret  user32\.SetCursor"))
    to("folder probe, current directory, overwrite check of the six names",
       c.find(r"Call ntdll\.NtCreateFile\([0-9a-f]+,40100080"))
    for n, name in enumerate(FILES):
        if n:
            c.find(r"Call ntdll\.NtCreateFile\([0-9a-f]+,40100080")
        to("%s: open (create)" % name, c.find(r"Ret  ntdll\.NtCreateFile"))
        c.find(r"Call ntdll\.NtWriteFile")
        t, pieces = c.last_before(r"Ret  ntdll\.NtWriteFile", r"Call ntdll\.NtClose")
        to("%s: write" % name, t)
        writes.append(pieces)
        c.find(r"Call ntdll\.NtClose")
        to("%s: close" % name, c.find(r"Ret  ntdll\.NtClose"))
    c.find(r"Call KERNEL32\.GetPrivateProfileStringA")
    to("names from the installed Setup.ini", c.find(r"Ret  KERNEL32\.GetPrivateProfileStringA"))
    for name in LINKS:
        c.find(r"Call ole32\.CoInitialize")
        to("shortcut %s: CoInitialize, CoCreateInstance" % name, c.find(r"Ret  combase\.CoCreateInstance"))
        to("shortcut %s: special folder" % name, c.find(r"Ret  shell32\.SHGetPathFromIDListA"))
        to("shortcut %s: IPersistFile::Save up to Wine's start of its menu builder" % name,
           c.find(r"Call ntdll\.NtCreateUserProcess"))
        to("shortcut %s: Wine starts winemenubuilder.exe (switched off: the process is made and "
           "fails)" % name, c.find(r"Ret  ntdll\.NtCreateUserProcess"))
        to("shortcut %s: rest of Save, path recorded in Setup.ini" % name,
           c.find(r"Ret  KERNEL32\.WritePrivateProfileStringA"))
        to("shortcut %s: release, CoUninitialize" % name, c.find(r"Ret  combase\.CoUninitialize"))
    c.find(r"Call KERNEL32\.CopyFileA")
    to("Install.exe copied (CopyFileA)", c.find(r"Ret  KERNEL32\.CopyFileA"))
    to("its attributes set", c.find(r"Call ntdll\.NtCreateFile"))
    to("size estimate (the payload sizes and Install.exe's length)", c.find(r"Ret  ntdll\.NtClose"))
    c.find(r"Call KERNEL32\.WritePrivateProfileStringA")
    c.find(r"Call advapi32\.RegCreateKeyExA")
    to("registration: SOFTNAME recorded, uninstall key created", c.find(r"Ret  advapi32\.RegCreateKeyExA"))
    to("registration: values set, key closed", c.find(r"Ret  advapi32\.RegCloseKey"))
    to("wait cursor ended, page switch (hide, show, the page's fields), OnExecute returns",
       c.find(r"Ret  dialog proc .*msg=WM_COMMAND,wp=000003f2"))
    i_returned = c.i
    to("back in the message loop, the driver's WM_NULL answered", c.find(r"msg=WM_NULL"))
    t_null = last[0]
    if t_done < t_null:
        raise LookupError("driver mark before the page answered")
    to("the driver sees the answer (its poll)", t_done)
    # The page's first paint: the system paints when no other message waits, so a message sent
    # meanwhile (the driver's WM_NULL) goes first. Shown apart: where it ends against the answer.
    paint = None
    try:
        c2 = Cursor(evs, pid, i_returned)
        t0 = c2.find(r"msg=WM_PAINT", stop=t_done + 500)
        t1 = t0
        while True:
            try:
                t1 = c2.find(r"Ret  user32\.EndPaint", stop=t1 + 20)
            except LookupError:
                break
        paint = (t1 - t0, t1 - t_done)
    except LookupError:
        pass
    return out, t_done - t_click, paint, writes


def med(vals):
    return statistics.median(vals) if vals else float("nan")


def main():
    raw, traces = sys.argv[1], sys.argv[2:]
    per, totals, paints, failed = {}, [], [], []
    pieces = []
    order = []
    for path in traces:
        try:
            rows, total, paint, writes = steps(path)
        except (LookupError, KeyError, StopIteration) as e:
            failed.append("%s: step not found (%s)" % (path.rsplit("/", 1)[-1], e))
            continue
        for name, ms in rows:
            if name not in per:
                order.append(name)
            per.setdefault(name, []).append(ms)
        totals.append(total)
        pieces = writes
        if paint:
            paints.append(paint)
    untraced = []
    if raw != "-":
        for line in open(raw, encoding="utf-8", errors="replace"):
            p = line.split()
            if p and p[0] == "inst-ours-p200":
                kv = dict(x.split("=", 1) for x in p[2:] if "=" in x)
                if "execute_ms" in kv:
                    untraced.append(float(kv["execute_ms"]))
    w = print
    if not totals:
        w("No traced installation could be read: %s." % "; ".join(failed or ["no trace"]))
        return
    w("| Step (EXECUTE click to the completion page answering, 200 MiB) | ms (median) | min–max |")
    w("|---|---:|---:|")
    groups = {}
    for name in order:
        v = per[name]
        w("| %s | %.1f | %.0f–%.0f |" % (name, med(v), min(v), max(v)))
        key = ("six payload files: open, write, close" if name.split(":")[0] in FILES else
               "three shortcuts" if name.startswith("shortcut") else None)
        if key:
            groups.setdefault(key, [0.0] * len(v))
            groups[key] = [a + b for a, b in zip(groups[key], v)]
    w("| **sum of the steps, traced** | **%.1f** | %.0f–%.0f |" % (med(totals), min(totals), max(totals)))
    w("")
    parts = []
    for key, v in groups.items():
        parts.append("%s %.0f ms" % (key, med(v)))
    writes = [sum(per["%s: write" % f][k] for f in FILES) for k in range(len(totals))]
    parts.append("of which the six writes %.0f ms (%s calls of WriteFile)"
                 % (med(writes), ", ".join(str(p) for p in pieces)))
    w("Together: %s. %d traced installations%s; the same installation untraced in this run: %s."
      % ("; ".join(parts), len(totals),
         (" (%d unreadable: %s)" % (len(failed), "; ".join(failed))) if failed else "",
         "%.1f ms median (%.0f–%.0f, n=%d)" % (med(untraced), min(untraced), max(untraced), len(untraced))
         if untraced else "not measured"))
    if paints:
        w("The completion page's first paint (the page and its controls, after OnExecute has "
          "returned) takes %.1f ms and ends %.1f ms %s the driver sees the page answer (medians): "
          "the system paints when no other message waits, so the driver's sent WM_NULL is "
          "answered first." % (med([p[0] for p in paints]), abs(med([p[1] for p in paints])),
                               "after" if med([p[1] for p in paints]) >= 0 else "before"))


if __name__ == "__main__":
    main()
