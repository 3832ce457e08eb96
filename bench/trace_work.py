#!/usr/bin/env python3
"""Where the time goes from the EXECUTE click to the completion page: one table from traced runs.

Each trace is the stderr of one `bench_driver install-ours` run of a first installation (no
Setup.ini in the folder yet), traced as bench/trace_lib.py says. The steps run from the driver's
click mark to its sight of the completion page answering.

usage: trace_work.py <raw.txt or -> <trace>...   (prints Markdown; raw.txt gives the untraced
                                                 medians of the same run for comparison)
"""
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
from trace_lib import Cursor, Steps, Table, events, marks, med  # noqa: E402

FILES = ["quillet.exe", "Setup.ini", "paxlib9x.dll", "paxlibnt.dll", "Backup.ini", "quillet.dll"]
LINKS = ["Startup", "Programs menu", "Desktop"]
# A payload file is opened for writing with no sharing (the profile functions open theirs
# shared): made as a new file (disposition 2, FILE_CREATE), or, when one is there, replacing it
# (5, FILE_OVERWRITE_IF). A first installation finds none.
PAYLOAD_OPEN = r"Call ntdll\.NtCreateFile\([0-9a-f]+,40100080,[0-9a-f]+,[0-9a-f]+,00000000,00000080,00000000,0000000[25],"
PROFILE_GET = r"KERNEL32\.GetPrivateProfileStringA"
PROFILE_SET = r"KERNEL32\.WritePrivateProfileStringA"


def steps(path):
    """([(step, ms)], (pieces per payload, paint)) of one trace; LookupError when a step lacks."""
    evs = events(path)
    mark = marks(evs)
    t_click, i_click, _ = mark["EXECUTE clicked"]
    t_done = mark["completion page answers"][0]
    pid = next(p for t, p, x in evs[i_click:] if "msg=BM_CLICK" in x)
    c, s, writes = Cursor(evs, pid, i_click), Steps(t_click), []

    s.to("the posted click reaches the button (message loop)", c.find(r"Call window proc .*msg=BM_CLICK"))
    s.to("the button's click notification to the confirmation page (OnExecute starts)",
         c.find(r"Call dialog proc .*msg=WM_COMMAND,wp=000003f2"))
    c.find(r"Call user32\.SetCursor")
    s.to("wait cursor shown", c.find(r"Ret  user32\.SetCursor"))
    s.to("folder probe, the earlier record looked for (INSTALL keys of a Setup.ini already "
         "there), overwrite check of the six names", c.find(PAYLOAD_OPEN))
    for n, name in enumerate(FILES):
        if n:
            c.find(PAYLOAD_OPEN)
        s.to("%s: open (create)" % name, c.find(r"Ret  ntdll\.NtCreateFile"))
        c.find(r"Call ntdll\.NtWriteFile")
        t, pieces = c.last_before(r"Ret  ntdll\.NtWriteFile", r"Call ntdll\.NtClose")
        s.to("%s: write" % name, t)
        writes.append(pieces)
        c.find(r"Call ntdll\.NtClose")
        s.to("%s: close" % name, c.find(r"Ret  ntdll\.NtClose"))
    s.to("the earlier record read back from Install.ini, Install.ini deleted",
         c.find(r"Call %s\([0-9a-f]+ \"OTHER\"" % PROFILE_GET))
    s.to("names from the installed Setup.ini", c.find(r"Ret  %s" % PROFILE_GET))
    for name in LINKS:
        s.to("shortcut %s: (shell library,) CoInitialize, CoCreateInstance" % name,
             c.find(r"Ret  combase\.CoCreateInstance"))
        s.to("shortcut %s: special folder" % name, c.find(r"Ret  shell32\.SHGetPathFromIDListA"))
        c.find(r"Call %s" % PROFILE_SET)
        s.to("shortcut %s: recorded in Setup.ini before it is saved (earlier link read, "
             "path written)" % name, c.find(r"Ret  %s" % PROFILE_SET))
        s.to("shortcut %s: IPersistFile::Save up to Wine's start of its menu builder" % name,
             c.find(r"Call ntdll\.NtCreateUserProcess"))
        s.to("shortcut %s: Wine starts winemenubuilder.exe (switched off: the process is made "
             "and fails)" % name, c.find(r"Ret  ntdll\.NtCreateUserProcess"))
        s.to("shortcut %s: rest of Save, release, CoUninitialize" % name,
             c.find(r"Ret  combase\.CoUninitialize"))
    c.find(r"Call KERNEL32\.CopyFileA")
    s.to("Install.exe copied (CopyFileA)", c.find(r"Ret  KERNEL32\.CopyFileA"))
    s.to("size estimate (the payload sizes and Install.exe's length)", c.find(r"Call %s" % PROFILE_GET))
    c.find(r"Call advapi32\.RegCreateKeyExA")
    s.to("registration: SOFTNAME recorded in Setup.ini and read back, uninstall key created",
         c.find(r"Ret  advapi32\.RegCreateKeyExA"))
    s.to("registration: values set, key closed", c.find(r"Ret  advapi32\.RegCloseKey"))
    s.to("wait cursor ended, page switch (hide, show, the page's fields), OnExecute returns",
         c.find(r"Ret  dialog proc .*msg=WM_COMMAND,wp=000003f2"))
    i_returned = c.i
    s.to("back in the message loop, the driver's WM_NULL answered", c.find(r"msg=WM_NULL"))
    if t_done < s.last:
        raise LookupError("driver mark before the page answered")
    s.to("the driver sees the answer (its poll)", t_done)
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
    return s.rows, (writes, paint)


def main():
    raw, traces = sys.argv[1], sys.argv[2:]
    tab = Table(traces, steps)
    untraced = []
    if raw != "-":
        for line in open(raw, encoding="utf-8", errors="replace"):
            p = line.split()
            if p and p[0] == "inst-ours-p200":
                kv = dict(x.split("=", 1) for x in p[2:] if "=" in x)
                if "execute_ms" in kv:
                    untraced.append(float(kv["execute_ms"]))
    w = print
    if not tab.totals:
        w("No traced installation could be read: %s." % "; ".join(tab.failed or ["no trace"]))
        return
    for line in tab.lines("Step (EXECUTE click to the completion page answering, 200 MiB)",
                          "EXECUTE click to the page answering, traced"):
        w(line)
    w("")
    groups = {}
    for name in tab.order:
        key = ("six payload files: open, write, close" if name.split(":")[0] in FILES else
               "three shortcuts" if name.startswith("shortcut") else None)
        if key:
            v = tab.per[name]
            groups[key] = [a + b for a, b in zip(groups.get(key, [0.0] * len(v)), v)]
    parts = ["%s %.0f ms" % (key, med(v)) for key, v in groups.items()]
    writes = [sum(tab.per["%s: write" % f][k] for f in FILES) for k in range(len(tab.totals))]
    parts.append("of which the six writes %.0f ms (%s calls of WriteFile)"
                 % (med(writes), ", ".join(str(p) for p in tab.extras[-1][0])))
    bad = tab.unreadable()
    w("Together: %s. %d traced installations%s; the same installation untraced in this run: %s."
      % ("; ".join(parts), len(tab.totals), " (%s)" % bad if bad else "",
         "%.1f ms median (%.0f–%.0f, n=%d)" % (med(untraced), min(untraced), max(untraced), len(untraced))
         if untraced else "not measured"))
    paints = [e[1] for e in tab.extras if e[1]]
    if paints:
        end = med([p[1] for p in paints])
        w("The completion page's first paint (the page and its controls, after OnExecute has "
          "returned) takes %.1f ms and ends %.1f ms %s the driver sees the page answer (medians): "
          "the system paints when no other message waits, so the driver's sent WM_NULL is "
          "answered first." % (med([p[0] for p in paints]), abs(end), "after" if end >= 0 else "before"))


if __name__ == "__main__":
    main()
