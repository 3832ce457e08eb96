#!/usr/bin/env python3
"""Where the time goes from the launch to the first page answering: ours and the bare themed
program, from traced launches (read as bench/trace_lib.py says).

Each trace is the stderr of one `bench_driver first-page` run under
WINEDEBUG=+timestamp,+pid,+relay,+debugstr with QB_MARKS=1 and the RelayInclude list of
bench/run.sh. Steps run from one call of the program to the next and add up to the whole span
from the driver's launch mark to its sight of the page answering.

usage: trace_first.py --ours <trace>... --bare <trace>...   (prints Markdown)
"""
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
from trace_lib import Cursor, Steps, Table, events, marks, med  # noqa: E402


def common_start(path):
    """The child's cursor, its steps so far (the two every Wine program has) and the driver's
    sight of the page."""
    evs = events(path)
    mark = marks(evs)
    t0, i0, driver = mark["launch"]
    t_done = mark["first page answers"][0]
    pid = next(p for t, p, x in evs[i0:] if p != driver and "PROCESS_ATTACH" in x)
    c = Cursor(evs, pid, i0)
    s = Steps(t0)
    s.to("Wine: the process made (CreateProcess until its first instruction)",
         c.find(r"Call PE DLL .*ntdll\.dll.*PROCESS_ATTACH"))
    s.to("Wine: system libraries loaded and started (kernel32, user32 with imm32 and the X11 "
         "driver)", c.find(r"Ret  PE DLL .*USER32\.dll.*PROCESS_ATTACH"))
    return c, s, t_done


def ours(path):
    c, s, t_done = common_start(path)
    s.to("common controls 6 and the system theme, loaded at our first call of them",
         c.find(r"Call comctl32\.InitCommonControls"))
    s.to("rich-text library (riched32, riched20, usp10, oleaut32, ole32)",
         c.find(r"Call user32\.LoadAcceleratorsA"))
    t = c.find(r"Ret  user32\.CreateWindowExA")
    frame = re.search(r"retval=([0-9a-f]+)", c.evs[c.i - 1][2]).group(1)
    s.to("frame window (document, frame class, CreateWindowEx)", t)
    s.to("licence page: dialog with its rich-text box, radio buttons and buttons",
         c.find(r"Ret  user32\.CreateDialogParamA"))
    s.to("its initial update: frame fitted to the page, read-only box, radio buttons, focus",
         c.find(r"Call user32\.ShowWindow\(%s," % frame))
    s.to("frame shown (mapped, not yet painted)", c.find(r"Ret  user32\.ShowWindow"))
    s.to("package: opened, header and language entry, seven payloads read and unscrambled",
         c.find(r"Call ntdll\.NtCreateFile\([0-9a-f]+,40100080"))
    s.to("FOLDERNAME through the temporary file (made, written, read, deleted)",
         c.find(r"Call ntdll\.LdrLoadDll"))
    s.to("program-files folder: shell32 loaded, SHGetSpecialFolderPathA",
         c.find(r"Ret  shell32\.SHGetSpecialFolderPathA"))
    s.to("page shown (caption, focus), licence text streamed into the box",
         c.find(r"Call user32\.ShowWindow\(%s," % frame))
    c.find(r"Call user32\.UpdateWindow\(%s" % frame)
    s.to("frame shown and painted once (frame, page, rich text, controls)",
         c.find(r"Ret  user32\.UpdateWindow"))
    s.to("message loop: the driver's WM_NULL answered", c.find(r"msg=WM_NULL"))
    s.to("the driver sees the answer (its poll)", t_done)
    return s.rows, None


def bare(path):
    c, s, t_done = common_start(path)
    s.to("its WinMain starts (runtime start-up)", c.find(r"Call user32\.RegisterClassA"))
    s.to("window class, frame window (common controls 6 and the system theme load here, for "
         "the manifest)", c.find(r"Ret  user32\.CreateWindowExA"))
    s.to("one static child window", c.find(r"Ret  user32\.CreateWindowExA"))
    s.to("frame shown", c.find(r"Ret  user32\.ShowWindow"))
    s.to("frame painted (UpdateWindow)", c.find(r"Ret  user32\.UpdateWindow"))
    s.to("message loop: the driver's WM_NULL answered", c.find(r"msg=WM_NULL"))
    s.to("the driver sees the answer (its poll)", t_done)
    return s.rows, None


# Ours' steps by what asks for them, for the sums under the table: what Wine does for any program
# with our manifest (the bare themed program pays the same), what the installer must do before
# its first page answers (its licence page's rich-text box, the package read whole with its
# default folder, the licence text), and our windows themselves.
KINDS = [
    ("Wine's start of a themed GUI program", ("Wine:", "common controls", "message loop",
                                             "the driver sees")),
    ("asked for before the first page: the rich-text box's library, the package read whole and "
     "unscrambled, FOLDERNAME through a temporary file, the program-files folder from the "
     "shell, the licence text streamed into the box",
     ("rich-text library", "package:", "FOLDERNAME", "program-files", "page shown")),
    ("our windows: frame and licence page made from their templates, fitted, shown, painted "
     "once", ("frame window", "licence page", "its initial update", "frame shown")),
]


def kinds(tab):
    """'name N ms' per kind: the median over traces of each trace's sum of the kind's steps."""
    out = []
    for name, prefixes in KINDS:
        steps = [n for n in tab.order if n.startswith(prefixes)]
        sums = [sum(tab.per[n][k] for n in steps) for k in range(len(tab.totals))]
        out.append("%s %.0f ms" % (name, med(sums)))
    return out


def table(title, traces, fn):
    """Markdown lines of the medians per step, and the median total (None without a trace)."""
    tab = Table(traces, fn)
    if not tab.totals:
        return ["%s: no traced launch could be read (%s)." % (title, "; ".join(tab.failed or ["none"]))], None
    lines = tab.lines(title, "launch to the page answering, traced")
    if fn is ours:
        lines += ["", "By what asks for it (medians of each launch's sums): %s." % "; ".join(kinds(tab))]
    if tab.failed:
        lines += ["", "Unreadable: %s." % "; ".join(tab.failed)]
    return lines, med(tab.totals)


def main():
    args = sys.argv[1:]
    groups = {"--ours": [], "--bare": []}
    key = None
    for a in args:
        if a in groups:
            key = a
        elif key:
            groups[key].append(a)
    o, om = table("Launch to first page, small package: ours", groups["--ours"], ours)
    b, bm = table("The bare themed program (our manifest, one window)", groups["--bare"], bare)
    print("\n".join(o))
    print("")
    print("\n".join(b))
    if om and bm:
        print("")
        print("Traced, ours / the bare themed program: %.2f×." % (om / bm))


if __name__ == "__main__":
    main()
