#!/usr/bin/env python3
"""Turns one benchmark run (raw.txt, micro.json, load.txt in <bench-dir>) into a Markdown table.

Every figure printed comes from that run; what was not measured says why.
usage: report.py <bench-dir>
"""
import json
import os
import statistics
import sys

bdir = sys.argv[1]
KB, MiB = 1024, 1 << 20

sizes, payloads, packages, notes = {}, {}, {}, []
runs = {}      # id -> list of dicts
errors = {}    # id -> list of error texts
elapsed = None
command = "bench/run.sh"
for line in open(os.path.join(bdir, "raw.txt"), encoding="utf-8", errors="replace"):
    parts = line.split()
    if not parts:
        continue
    kind = parts[0]
    if kind == "size":
        sizes[parts[1]] = None if parts[2] == "-" else int(parts[2])
    elif kind == "payload":
        payloads[parts[1]] = int(parts[2])
    elif kind == "package":
        packages[parts[1]] = None if parts[2] == "-" else int(parts[2])
    elif kind == "note":
        notes.append(line[5:].strip())
    elif kind == "command":
        command = line[8:].strip()
    elif kind == "elapsed":
        elapsed = int(parts[1])
    else:
        kv = dict(p.split("=", 1) for p in parts[2:] if "=" in p)
        if "error" in kv:
            errors.setdefault(kind, []).append(kv["error"].replace("_", " "))
        else:
            runs.setdefault(kind, []).append({k: float(v) for k, v in kv.items()})


class Stat:
    """Median and spread of one figure over the rounds, or why there is none."""

    def __init__(self, values, why=None):
        self.values = [v for v in values if v is not None]
        self.why = why

    @property
    def ok(self):
        return bool(self.values)

    @property
    def med(self):
        return statistics.median(self.values)

    def fmt(self, unit="ms", scale=1.0, digits=0):
        if not self.ok:
            return "not measured: " + (self.why or "no successful run")
        f = "%%.%df" % digits
        m, lo, hi = (f % (v / scale) for v in (self.med, min(self.values), max(self.values)))
        return "%s %s (%s–%s, n=%d)" % (m, unit, lo, hi, len(self.values))


def stat(rid, key, combine=None):
    rows = runs.get(rid, [])
    vals = [combine(r) for r in rows] if combine else [r.get(key) for r in rows]
    why = None
    if not rows:
        errs = errors.get(rid)
        why = errs[0] if errs else "not run (see notes)"
    return Stat(vals, why)


def ratio(a, b):
    if not (a.ok and b.ok) or b.med == 0:
        return "–"
    return "%.2f×" % (a.med / b.med)


def at_most(a, b, limit):
    if not (a.ok and b.ok):
        return "not measured"
    return "met" if a.med <= limit * b.med else "MISSED"


out = []
w = out.append
load = "unknown"
if os.path.exists(os.path.join(bdir, "load.txt")):
    load = open(os.path.join(bdir, "load.txt")).read().strip().replace("\n", "; ")
rounds = max((len(runs.get(k, [])) for k in ("first-ours-p200", "inst-ours-p20", "inst-nsis-p20")),
             default=0)
w("# Quillet installer benchmarks")
w("")
w("Machine: %s. Medians of %d rounds with (min–max, n samples); every ratio is taken from this one "
  "run. Wine %s on Xvfb, NSIS peers built by makensis from bench/nsis. Page cache warm (payloads "
  "just written). Wine's winemenubuilder is switched off for every installer (it mirrors each "
  "saved shortcut into a Linux menu), and a holder process keeps Wine's desktop process alive "
  "for the whole run, as Windows' desktop always is (otherwise Wine starts it anew for every "
  "launch that follows a moment without windows)." % (
      load, rounds, os.popen("wine --version 2>/dev/null").read().strip() or "?"))
w("")
w("Command: `%s`." % command)
w("")

# ---- 1. size -------------------------------------------------------------------------------
w("## 1. Size of the installer")
w("")
w("Stub size of an NSIS peer = the .exe makensis writes with the tiny payload set (every payload "
  "file and licence 1 to 50 bytes), uninstaller included, as Install.exe includes its uninstaller. "
  "'zlib' is NSIS's default compression, 'stored' is SetCompress off.")
w("")
w("| Installer | Bytes | KiB | Install.exe / this |")
w("|---|---:|---:|---:|")
ours = sizes.get("ours")
for key, label in [("ours", "Install.exe (7 languages, also the uninstaller)"),
                   ("nsis-classic-zlib", "NSIS classic UI, licence page, English (zlib)"),
                   ("nsis-classic-stored", "NSIS classic UI (stored)"),
                   ("nsis-mui2-zlib", "NSIS Modern UI 2, 7 languages (zlib)"),
                   ("nsis-mui2-stored", "NSIS Modern UI 2, 7 languages (stored)")]:
    v = sizes.get(key)
    if v is None:
        w("| %s | not measured: not built | | |" % label)
    else:
        w("| %s | %d | %.1f | %s |" % (label, v, v / KB,
                                       "%.2f" % (ours / v) if ours and key != "ours" else ""))
w("")

# ---- 2. launch -----------------------------------------------------------------------------
w("## 2. Launch to first page")
w("")
w("From CreateProcess to: ours, the frame QuilletInstall visible with its pane 59648 visible; "
  "NSIS, its top-level #32770 visible with a visible inner page dialog (the licence page); for "
  "both, the page also answers a sent WM_NULL, i.e. start-up is over and the message loop runs "
  "(our frame becomes visible before the package is loaded). NSIS peer: Modern UI 2, payload "
  "stored (no compression), CRC check on (its default). The bare GUI programs "
  "(bench/driver/bare_gui.cpp) show one window of our frame's size and class and do nothing "
  "else: what any Wine GUI process costs; 'themed' carries our manifest, which asks for "
  "version 6 of the common controls, so Wine loads them and the system theme. The small "
  "package and the bare programs are launched several times per round, in turn, so n counts "
  "launches there; a pause of 0.2 s before every launch lets Wine finish taking down the last "
  "program.")
w("")
w("| Package | Ours | NSIS MUI2 stored | Ours / NSIS |")
w("|---|---|---|---:|")
first = {}
for p, label in (("small", "small (%.1f MiB package)" % ((packages.get("small") or 0) / MiB)),
                 ("p200", "200 MiB (%.1f MiB package)" % ((packages.get("p200") or 0) / MiB))):
    a, b = stat("first-ours-" + p, "first_ms"), stat("first-nsis-" + p, "first_ms")
    first[p] = (a, b)
    w("| %s | %s | %s | %s |" % (label, a.fmt(digits=1), b.fmt(digits=1), ratio(a, b)))
for p, label in (("small", "small"), ("p200", "200 MiB")):
    v = stat("first-ours-" + p, "visible_ms")
    w("| %s: our frame already visible, start-up still loading (for reference) | %s | | |"
      % (label, v.fmt(digits=1)))
bare = stat("first-bare", "first_ms")
bare_t = stat("first-bare-themed", "first_ms")
w("| bare GUI program (for reference; ratio: it / NSIS) | %s | | %s |" % (bare.fmt(digits=1), ratio(bare, first["small"][1])))
w("| bare GUI program, themed (for reference; ratio: it / NSIS) | %s | | %s |"
  % (bare_t.fmt(digits=1), ratio(bare_t, first["small"][1])))
w("")

# ---- 3. install ----------------------------------------------------------------------------
w("## 3. Package to installed files")
w("")
w("GUI against GUI, the first row: both wizards driven by bench/driver/bench_driver.cpp through "
  "their own pages with the same seven clicks, from CreateProcess to the completion page "
  "visible and answering. Ours: accept, NEXT, the three shortcut boxes, NEXT, EXECUTE. NSIS "
  "Modern UI 2: accept, Next, the three shortcut entries of its components page (unchosen at "
  "first, as ours are), Next, Install; its progress page then leads to its finish page by "
  "itself. 'First page' = launch to first page; 'clicks' = first page to the last click "
  "(EXECUTE, Install): the clicks and page switches themselves; 'work' = the last click to the "
  "completion page. Both make the same six files, three shortcuts, an uninstaller and the "
  "uninstall key. Which of the two goes first alternates from round to round, as the one that "
  "follows finds memory and page cache as the other's exit left them, and writing 200 MiB "
  "here takes from about 60 to several hundred ms with what ran just before. The second row: "
  "NSIS silent (/S, no window, no page, no click), launch to "
  "exit. cp: the six files copied on the Linux side (copy_file_range, in the kernel); cmd copy: "
  "Wine's `cmd /c copy` of the same six files, process start included.")
w("")
w("| Measure | 20 MiB | 200 MiB |")
w("|---|---|---|")
inst = {}
rows = [
    ("Ours, GUI: launch to completion page", "inst-ours-%s", "total_ms"),
    ("Ours: of which first page", "inst-ours-%s", "first_ms"),
    ("Ours: of which clicks", "inst-ours-%s", "clicks_ms"),
    ("Ours: of which work (EXECUTE to completion page)", "inst-ours-%s", "execute_ms"),
    ("NSIS MUI2 stored, GUI: launch to finish page", "inst-nsis-%s", "total_ms"),
    ("NSIS: of which first page", "inst-nsis-%s", "first_ms"),
    ("NSIS: of which clicks", "inst-nsis-%s", "clicks_ms"),
    ("NSIS: of which work (Install to finish page)", "inst-nsis-%s", "execute_ms"),
    ("NSIS MUI2 stored, silent /S", "sil-nsis-%s", "exit_ms"),
    ("NSIS MUI2 zlib (default), silent /S", "sil-nsisz-%s", "exit_ms"),
    ("cp (Linux)", "cp-%s", "exit_ms"),
    ("cmd /c copy (Wine)", "copy-%s", "exit_ms"),
]
for label, rid, key in rows:
    cells = []
    for p in ("p20", "p200"):
        s = stat(rid % p, key)
        inst[(label, p)] = s
        cells.append(s.fmt(digits=1))
    w("| %s | %s |" % (label, " | ".join(cells)))
ours_gui = "Ours, GUI: launch to completion page"
for peer in ("NSIS MUI2 stored, GUI: launch to finish page", "NSIS MUI2 stored, silent /S",
             "NSIS MUI2 zlib (default), silent /S", "cmd /c copy (Wine)"):
    w("| Ours, GUI / %s | %s |" % (peer, " | ".join(
        ratio(inst[(ours_gui, p)], inst[(peer, p)]) for p in ("p20", "p200"))))
w("| Ours' work / NSIS's work (last click to completion page) | %s |" % " | ".join(
    ratio(inst[("Ours: of which work (EXECUTE to completion page)", p)],
          inst[("NSIS: of which work (Install to finish page)", p)]) for p in ("p20", "p200")))
w("")

# ---- 4. uninstall --------------------------------------------------------------------------
w("## 4. Uninstall of the 20 MiB installation")
w("")
road = "ours"
if "uninst-ours-u" in runs and "uninst-ours" not in runs:
    road = "ours-u"
rid = "uninst-ours" if road == "ours" else "uninst-ours-u"
ou = stat(rid, "gone_ms")
nu = stat("uninst-nsis", "gone_ms")
su = stat("sil-uninst-nsis", "gone_ms")
w("GUI against GUI, the first row: from starting the registered command until the seven "
  "installed files are gone, one click each. Ours: `Install.exe -z` copies itself to a hidden "
  "temporary file and starts the copy, whose uninstall page's EXECUTE is clicked%s. NSIS: "
  "`uninst.exe` copies itself to the temporary folder and starts the copy, whose confirmation "
  "page's Uninstall is clicked. The second row: `uninst.exe /S`, launch until its files are "
  "gone." % ("" if road == "ours" else " (here the -u road, the -z road having failed)"))
w("")
w("| Measure | Time |")
w("|---|---|")
w("| Ours, GUI: launch to files gone | %s |" % ou.fmt(digits=1))
if road == "ours":
    w("| Ours: of which the -z process's life (copy itself to QLT, start it) | %s |"
      % stat(rid, "relaunch_life_ms").fmt(digits=1))
    w("| Ours: launch to the copy's creation | %s |" % stat(rid, "copy_created_ms").fmt(digits=1))
w("| Ours: launch to uninstall page answering | %s |" % stat(rid, "page_ms").fmt(digits=1))
w("| Ours: EXECUTE to files gone | %s |" % stat(rid, "execute_ms").fmt(digits=1))
w("| Ours: launch to exit of the uninstalling copy (after the files are gone Wine's X11 driver "
  "polls up to 2000 ms for the destroyed frame to be withdrawn, as no window manager runs on "
  "Xvfb) | %s |" % stat(rid, "exit_ms").fmt(digits=1))
w("| NSIS uninstaller, GUI: launch to files gone | %s |" % nu.fmt(digits=1))
w("| NSIS: launch to confirmation page answering | %s |" % stat("uninst-nsis", "page_ms").fmt(digits=1))
w("| NSIS: Uninstall to files gone | %s |" % stat("uninst-nsis", "execute_ms").fmt(digits=1))
w("| NSIS uninstaller, silent /S: launch to files gone | %s |" % su.fmt(digits=1))
w("| Ours, GUI / NSIS, GUI | %s |" % ratio(ou, nu))
w("| Ours, GUI / NSIS, silent | %s |" % ratio(ou, su))
w("")

# ---- 4b. quiet ---------------------------------------------------------------------------
w("## 4b. Quiet installation and uninstallation of 200 MiB")
w("")
w("As a deployment tool starts them: no window, no click, the folder on the command line, launch "
  "to the process's exit. Ours: `Install.exe /quiet /DIR=\"C:\\Program Files\\Quillet Bench\"`, "
  "then the registered `\"…\\Install.exe\" -z /quiet`, whose process waits for its temporary copy "
  "and ends when the files but Install.exe are gone (checked). NSIS MUI2 stored: "
  "`/S /D=C:\\Program Files\\Quillet Bench NSIS`, then `uninst.exe /S`, whose first process ends "
  "at once, so launch until its files are gone. Neither makes a shortcut (none chosen). Which "
  "goes first alternates from round to round.")
w("")
qi, qn = stat("quiet-ours", "exit_ms"), stat("quiet-nsis", "exit_ms")
qu, qnu = stat("quiet-uninst-ours", "exit_ms"), stat("quiet-uninst-nsis", "gone_ms")
w("| Measure | Ours | NSIS | Ours / NSIS |")
w("|---|---|---|---:|")
w("| Quiet installation, launch to exit | %s | %s | %s |" % (qi.fmt(digits=1), qn.fmt(digits=1), ratio(qi, qn)))
w("| Quiet uninstallation, launch to exit (NSIS: to files gone) | %s | %s | %s |"
  % (qu.fmt(digits=1), qnu.fmt(digits=1), ratio(qu, qnu)))
w("")

# ---- 5. memory -----------------------------------------------------------------------------
w("## 5. Peak memory")
w("")
w("PeakWorkingSetSize from GetProcessMemoryInfo on the process handle the driver owns (Wine takes "
  "it from the Linux process's VmHWM), same method for every program. First page: read when the "
  "page answers. Install: read at the completion (finish) page, and at every poll before it.")
w("")
w("| Reading | Ours | NSIS MUI2 stored |")
w("|---|---|---|")
mem = {}
for rid_o, rid_n, label in (("first-ours-small", "first-nsis-small", "First page, small package"),
                            ("first-ours-p200", "first-nsis-p200", "First page, 200 MiB"),
                            ("inst-ours-p20", "inst-nsis-p20", "Install, 20 MiB"),
                            ("inst-ours-p200", "inst-nsis-p200", "Install, 200 MiB")):
    a, b = stat(rid_o, "peak_kb"), stat(rid_n, "peak_kb")
    mem[rid_o] = a
    w("| %s | %s | %s |" % (label, a.fmt("MiB", 1024, 1), b.fmt("MiB", 1024, 1)))
bare_m = stat("first-bare", "peak_kb")
bare_tm = stat("first-bare-themed", "peak_kb")
w("| Bare GUI program | %s | |" % bare_m.fmt("MiB", 1024, 1))
w("| Bare GUI program, themed (our manifest) | %s | |" % bare_tm.fmt("MiB", 1024, 1))
w("")
pt = payloads.get("p200")
pk = mem.get("inst-ours-p200")
mem_fig = None
if pt and pk and pk.ok and bare_tm.ok:
    mem_fig = (pk.med - bare_tm.med) / 1024  # MiB
    w("Payload total held by our process with the 200 MiB package (five common payloads, the "
      "chosen library and licence): %.2f MiB. Our peak in the 200 MiB install minus the themed "
      "bare program's: %.2f MiB, i.e. %.2f MiB beyond the payloads (allowance 2 MiB). Against "
      "the bare program without our manifest: %.2f MiB beyond the payloads; the difference, "
      "%.2f MiB, is what Wine loads for version 6 of the common controls and the system theme."
      % (pt / MiB, mem_fig, mem_fig - pt / MiB,
         (pk.med - bare_m.med) / 1024 - pt / MiB if bare_m.ok else float("nan"),
         (bare_tm.med - bare_m.med) / 1024 if bare_m.ok else float("nan")))
    w("")

# ---- 6. micro ------------------------------------------------------------------------------
w("## 6. Unscrambling and language choice")
w("")
micro = {}
mpath = os.path.join(bdir, "micro.json")
if os.path.exists(mpath):
    try:
        for b in json.load(open(mpath))["benchmarks"]:
            if b.get("run_type") == "iteration":
                micro.setdefault(b["run_name"], []).append(b)
    except (ValueError, KeyError):
        micro = {}


def mstat(name, key):
    bs = micro.get(name, [])
    return Stat([b.get(key) for b in bs], None if bs else "micro-benchmark not run")


u686 = runs.get("unscramble-i686", [{}])[0] if runs.get("unscramble-i686") else {}
w("The shipped build: bench/micro/unscramble_i686.cpp, 32-bit, PackageFormat.cpp compiled with "
  "the product's flags, run under Wine; memcpy is the C runtime's that the product links "
  "(msvcrt). Medians of the repetitions. For reference, the native x86-64 micro-benchmarks "
  "(Google Benchmark, PackageFormat.cpp at -Os).")
w("")
w("| Benchmark | Result |")
w("|---|---|")
for size, label in (("64k", "64 KiB (in cache)"), ("16m", "16 MiB (through memory)")):
    us, ms_ = u686.get("unscramble_%s_gbs" % size), u686.get("memcpy_%s_gbs" % size)
    if us and ms_:
        w("| i686 under Wine: unscramble %s | %.2f GB/s |" % (label, us))
        w("| i686 under Wine: memcpy %s | %.2f GB/s |" % (label, ms_))
        w("| i686 under Wine: unscramble / memcpy, %s | %.2f× |" % (label, us / ms_))
    else:
        why = errors.get("unscramble-i686", ["not run"])[0]
        w("| i686 under Wine, %s | not measured: %s |" % (label, why))
for size, label in (("65536", "64 KiB (in cache)"), ("16777216", "16 MiB (through memory)")):
    u = mstat("BM_Unscramble/" + size, "bytes_per_second")
    m = mstat("BM_Memcpy/" + size, "bytes_per_second")
    w("| native x86-64: unscramble / memcpy, %s | %s (%s against %s) |"
      % (label, ratio(u, m), u.fmt("GB/s", 1e9, 2), m.fmt("GB/s", 1e9, 2)))
for name, label in (("BM_ChooseLanguage_FirstMatches", "first entry matches"),
                    ("BM_ChooseLanguage_LastMatches", "last of 10,000 matches (one pass)"),
                    ("BM_ChooseLanguage_NoneMatches", "none of 10,000 matches (two passes, last used)")):
    s = mstat(name, "real_time")
    tu = micro.get(name, [{}])[0].get("time_unit", "ns")
    w("| Language choice, %s | %s |" % (label, s.fmt(tu, 1, 1)))
w("")

# ---- targets -------------------------------------------------------------------------------
w("## Targets")
w("")
w("| Target | Figures | Verdict |")
w("|---|---|---|")
def against(a, b, limit):
    """'0.52× (300.1 against 577.0 ms)' and the verdict, for one row of the targets."""
    return ("%s (%.1f against %.1f ms)" % (ratio(a, b), a.med if a.ok else 0, b.med if b.ok else 0),
            at_most(a, b, limit))


a, b = first["small"]
w("| Launch to first page, small package: ≤ 0.9× NSIS MUI2 (GUI) | %s | %s |" % against(a, b, 0.9))
w("| Launch to first page, small package: ≤ 1.15× the bare themed program (our manifest, one "
  "window; same run) | %s | %s |" % against(a, bare_t, 1.15))
work = "Ours: of which work (EXECUTE to completion page)"
nwork = "NSIS: of which work (Install to finish page)"
for p, lim, label, o, n in (
        ("p20", 0.8, "Launch to completion page, 20 MiB, same clicks: ≤ 0.8× NSIS MUI2 stored, GUI",
         ours_gui, "NSIS MUI2 stored, GUI: launch to finish page"),
        ("p20", 0.8, "Work at 20 MiB (EXECUTE to completion page): ≤ 0.8× NSIS's (Install to finish "
         "page)", work, nwork),
        ("p200", 0.8, "Launch to completion page, 200 MiB: ≤ 0.8× NSIS MUI2 stored, GUI",
         ours_gui, "NSIS MUI2 stored, GUI: launch to finish page"),
        ("p200", 1.0, "Work at 200 MiB (EXECUTE to completion page): ≤ 1.0× NSIS's (Install to finish "
         "page)", work, nwork)):
    w("| %s | %s | %s |" % ((label,) + against(inst[(o, p)], inst[(n, p)], lim)))
w("| Uninstall from the registered command to files gone, GUI, same clicks: ≤ 0.8× NSIS "
  "uninstaller, GUI | %s (%.1f against %.1f ms) | %s |"
  % (ratio(ou, nu), ou.med if ou.ok else 0, nu.med if nu.ok else 0, at_most(ou, nu, 0.8)))
w("| Quiet installation, 200 MiB, launch to exit: ≤ 0.8× NSIS's /S /D= | %s | %s |" % against(qi, qn, 0.8))
w("| Quiet uninstallation, launch to exit: ≤ 0.8× NSIS's uninstaller /S to files gone | %s | %s |"
  % against(qu, qnu, 0.8))
if mem_fig is not None:
    lim = pt / MiB + 2
    w("| Peak memory minus a bare Wine GUI process's (themed, as ours): ≤ payload total + 2 MiB | "
      "%.2f MiB against %.2f MiB | %s |" % (mem_fig, lim, "met" if mem_fig <= lim else "MISSED"))
else:
    w("| Peak memory minus a bare Wine GUI process's: ≤ payload total + 2 MiB | | not measured |")
# 67 KiB for the program and its seven languages, 1 KiB more for the version resource alone
# (it costs 1 KiB of file; tests/static/check_exe.sh).
size_label = "Install.exe size: ≤ 68 KiB with the version resource (67 KiB without), seven languages"
if ours:
    w("| %s | %d B (%.1f KiB) | %s |"
      % (size_label, ours, ours / KB, "met" if ours <= 68 * KB else "MISSED"))
else:
    w("| %s | | not measured |" % size_label)
us, ms_ = u686.get("unscramble_16m_gbs"), u686.get("memcpy_16m_gbs")
if us and ms_:
    us64, ms64 = u686.get("unscramble_64k_gbs"), u686.get("memcpy_64k_gbs")
    ok = us >= 0.8 * ms_
    w("| Unscrambling (i686 build, the one that ships): ≥ 0.8× memcpy | %.2f× through memory "
      "(16 MiB); %.2f× in cache (64 KiB) | %s |" % (us / ms_, us64 / ms64, "met" if ok else "MISSED"))
else:
    w("| Unscrambling (i686 build, the one that ships): ≥ 0.8× memcpy | | not measured |")
w("")
# Where the time goes, from the traced launches and installations of this run
# (bench/trace_first.py, bench/trace_work.py).
TRACING = ("under `WINEDEBUG=+timestamp,+pid,+relay,+debugstr` with a RelayInclude list "
           "(bench/run.sh): Wine prints each call of the listed functions and each message a "
           "window procedure receives with its millisecond timestamp, and the driver's marks "
           "(QB_MARKS) land in the same log. Each step runs from one call of the program to the "
           "next, so the steps add up to the whole span; tracing itself adds to the steps with "
           "many messages (window creation, painting), so compare the traced totals with each "
           "other and the untraced figures above with theirs.")
traced = len(runs.get("prof-work", [])) or "a few"
PROFILES = [
    ("profile_first.md", "the launch to the first page (this run)",
     "%s more launches each of the small package and of the bare themed program, in turn, by the "
     "same driver," % traced,
     "the tables: `python3 bench/trace_first.py --ours build/bench/trace-first-ours-*.log --bare "
     "build/bench/trace-first-bare-*.log`"),
    ("profile_work.md", "EXECUTE to the completion page (200 MiB, this run)",
     "%s more installations of the 200 MiB package by the same driver and clicks," % traced,
     "the table: `python3 bench/trace_work.py build/bench/raw.txt build/bench/trace-work-*.log`"),
]
for name, span, what, command in PROFILES:
    path = os.path.join(bdir, name)
    if not os.path.exists(path):
        continue
    w("## Where the time goes from " + span)
    w("")
    w("Method: after the timed rounds, %s %s Command: `make bench` (%s)." % (what, TRACING, command))
    w("")
    w(open(path, encoding="utf-8").read().rstrip())
    w("")
# The profile behind the figures (a separate, instrumented build; bench/results/profile.md).
prof = os.path.join(os.path.dirname(os.path.abspath(__file__)), "results", "profile.md")
if os.path.exists(prof):
    w(open(prof, encoding="utf-8").read().rstrip())
    w("")
if notes or errors:
    w("## Notes")
    w("")
    for t in notes:
        w("- " + t)
    for rid, errs in sorted(errors.items()):
        w("- %s: %d failed run(s): %s" % (rid, len(errs), errs[0]))
    w("")
if elapsed is not None:
    w("bench/run.sh took %d s." % elapsed)
print("\n".join(out))
