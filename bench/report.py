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
    if combine:
        vals = [combine(r) for r in rows]
    else:
        vals = [r.get(key) for r in rows]
    why = None
    if not rows:
        errs = errors.get(rid)
        why = errs[0] if errs else "not run (see notes)"
    return Stat(vals, why)


def ratio(a, b):
    if not (a.ok and b.ok) or b.med == 0:
        return "–"
    return "%.2f×" % (a.med / b.med)


def verdict(a, b, limit):
    if not (a.ok and b.ok):
        return "not measured"
    return "met" if a.med <= limit * b.med else "MISSED"


out = []
w = out.append
load = open(os.path.join(bdir, "load.txt")).read().strip().replace("\n", "; ") if os.path.exists(
    os.path.join(bdir, "load.txt")) else "unknown"
w("# Quillet installer benchmarks")
w("")
w("Machine: %s. Medians of the rounds with (min–max, n rounds). Wine %s, NSIS peers built by "
  "makensis from bench/nsis. Page cache warm (payloads just written). Wine's winemenubuilder "
  "is switched off for every installer (it mirrors each saved shortcut into a Linux menu)." % (
      load, os.popen("wine --version 2>/dev/null").read().strip() or "?"))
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
names = [("ours", "Install.exe (7 languages, also the uninstaller)"),
         ("nsis-classic-zlib", "NSIS classic UI, licence page, English (zlib)"),
         ("nsis-classic-stored", "NSIS classic UI (stored)"),
         ("nsis-mui2-zlib", "NSIS Modern UI 2, 7 languages (zlib)"),
         ("nsis-mui2-stored", "NSIS Modern UI 2, 7 languages (stored)")]
for key, label in names:
    v = sizes.get(key)
    if v is None:
        w("| %s | not measured: not built | | |" % label)
    else:
        w("| %s | %d | %.1f | %s |" % (label, v, v / KB,
                                       "%.2f" % (ours / v) if ours and key != "ours" else ""))
w("")

# ---- 2. launch -----------------------------------------------------------------------------
w("## 2. Launch to first page visible")
w("")
w("From CreateProcess to: ours, the frame QuilletInstall visible with its pane 59648 visible; "
  "NSIS, its top-level #32770 visible with a visible inner page dialog (the licence page); for "
  "both, the page also answers a sent WM_NULL, i.e. start-up is over and the message loop runs "
  "(our frame becomes visible before the package is loaded). "
  "NSIS peer: Modern UI 2, payload stored (no compression) for fairness, CRC check on (its default).")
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
    w("| %s: our frame already visible, start-up still loading (for reference) | %s | | |" % (label, v.fmt(digits=1)))
z = stat("first-nsisz-p200", "first_ms")
w("| 200 MiB, NSIS with zlib (for reference) | | %s | %s |" % (z.fmt(digits=1), ratio(first["p200"][0], z)))
w("")

# ---- 3. install ----------------------------------------------------------------------------
w("## 3. Package to installed files")
w("")
w("Ours: the driver clicks through the wizard (accept, NEXT, three shortcut boxes, NEXT, "
  "EXECUTE) and stops the clock when the completion page is visible. 'Load + RunInstall' = launch "
  "to first page + EXECUTE to completion page; 'clicks' = first page to EXECUTE, i.e. the cost of "
  "the clicks and page switches themselves, reported apart. NSIS: /S silent install, launch to "
  "exit, same files, shortcuts, uninstaller and registry key. cp: the six installed files copied "
  "on the Linux side into the prefix (coreutils cp copies inside the kernel with "
  "copy_file_range, no user-space buffer); cmd copy: Wine's `cmd /c copy` of the same six files "
  "(read and write through a buffer, process start included).")
w("")
w("| Measure | 20 MiB | 200 MiB |")
w("|---|---|---|")
inst = {}
rows = [
    ("Ours: load + RunInstall", lambda p: stat("inst-ours-" + p, None, lambda r: r["first_ms"] + r["execute_ms"])),
    ("Ours: of which start-up load (to first page)", lambda p: stat("inst-ours-" + p, "first_ms")),
    ("Ours: of which RunInstall (EXECUTE to completion page)", lambda p: stat("inst-ours-" + p, "execute_ms")),
    ("Ours: the clicks themselves (not included above)", lambda p: stat("inst-ours-" + p, "clicks_ms")),
    ("Ours: launch to completion page, clicks included", lambda p: stat("inst-ours-" + p, "total_ms")),
    ("NSIS MUI2 stored, /S", lambda p: stat("inst-nsis-" + p, "exit_ms")),
    ("NSIS MUI2 zlib (default), /S", lambda p: stat("inst-nsisz-" + p, "exit_ms")),
    ("cp (Linux)", lambda p: stat("cp-" + p, "exit_ms")),
    ("cmd /c copy (Wine)", lambda p: stat("copy-" + p, "exit_ms")),
]
for label, f in rows:
    cells = []
    for p in ("p20", "p200"):
        s = f(p)
        inst[(label, p)] = s
        cells.append(s.fmt(digits=1))
    w("| %s | %s |" % (label, " | ".join(cells)))
for peer in ("NSIS MUI2 stored, /S", "NSIS MUI2 zlib (default), /S", "cp (Linux)", "cmd /c copy (Wine)"):
    w("| Ours (load + RunInstall) / %s | %s |" % (peer, " | ".join(
        ratio(inst[("Ours: load + RunInstall", p)], inst[(peer, p)]) for p in ("p20", "p200"))))
w("")

# ---- 4. uninstall --------------------------------------------------------------------------
w("## 4. Uninstall of the 20 MiB installation")
w("")
road = "registered -z road (relaunch from a QLT copy, uninstall page, EXECUTE)"
if "uninst-ours-u" in runs and "uninst-ours" not in runs:
    road = "-u road (uninstall page, EXECUTE), the -z road having failed"
ou = stat("uninst-ours", "gone_ms") if "uninst-ours" in runs else stat("uninst-ours-u", "gone_ms")
ox = stat("uninst-ours", "execute_ms") if "uninst-ours" in runs else stat("uninst-ours-u", "execute_ms")
oe = stat("uninst-ours", "exit_ms") if "uninst-ours" in runs else stat("uninst-ours-u", "exit_ms")
nu = stat("uninst-nsis", "gone_ms")
w("Ours: %s, from launch until the seven files are gone. NSIS: `uninst.exe /S`, which copies "
  "itself to the temporary folder and re-executes, from launch until its seven files are gone." % road)
w("")
w("| Measure | Time |")
w("|---|---|")
w("| Ours: launch to files gone | %s |" % ou.fmt(digits=1))
w("| Ours: of which EXECUTE to files gone | %s |" % ox.fmt(digits=1))
w("| Ours: launch to exit of the uninstalling copy (after the files are gone Wine's X11 driver "
  "polls up to 2000 ms for the destroyed frame to be withdrawn, as no window manager runs on Xvfb) | %s |"
  % oe.fmt(digits=1))
if "uninst-ours" in runs:
    w("| Ours: of which the -z process's life (copy itself to QLT, start it) | %s |"
      % stat("uninst-ours", "relaunch_life_ms").fmt(digits=1))
    w("| Ours: launch to the copy's creation | %s |" % stat("uninst-ours", "copy_created_ms").fmt(digits=1))
    w("| Ours: launch to uninstall page answering | %s |" % stat("uninst-ours", "page_ms").fmt(digits=1))
w("| NSIS uninst.exe /S: launch to files gone | %s |" % nu.fmt(digits=1))
w("| Ours / NSIS | %s |" % ratio(ou, nu))
w("")

# ---- 5. memory -----------------------------------------------------------------------------
w("## 5. Peak memory")
w("")
w("PeakWorkingSetSize from GetProcessMemoryInfo on the process handle the driver owns (Wine takes "
  "it from the Linux process's VmHWM), same method for both. At first page: read when the page is "
  "visible. During install: ours read at the completion page; NSIS /S ends by itself, so its "
  "figure is the last of the readings taken about every millisecond while it ran. The small-package "
  "first page shows what a Wine GUI process costs before any payload.")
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
pt = payloads.get("p200")
w("")
if pt:
    w("Payload total held by our process with the 200 MiB package (five common payloads, the "
      "chosen library and licence): %.1f MiB; limit = that + 16 MiB = %.1f MiB." % (pt / MiB, pt / MiB + 16))
base = mem.get("first-ours-small")
pk = mem.get("inst-ours-p200")
if pt and base and base.ok and pk and pk.ok:
    w("Ours with 200 MiB minus ours with the small package (the Wine GUI process before payloads): "
      "%.1f MiB, against a payload total of %.1f MiB; the Wine baseline alone is %.1f MiB, more "
      "than the 16 MiB allowance." % ((pk.med - base.med) / 1024, pt / MiB, base.med / 1024))
w("")

# ---- 6. micro ------------------------------------------------------------------------------
w("## 6. Micro-benchmarks (native x86-64, Google Benchmark, PackageFormat.cpp at -Os)")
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


w("| Benchmark | Result |")
w("|---|---|")
un = {}
for size, label in (("65536", "64 KiB (in cache)"), ("16777216", "16 MiB (through memory)")):
    u = mstat("BM_Unscramble/" + size, "bytes_per_second")
    m = mstat("BM_Memcpy/" + size, "bytes_per_second")
    un[size] = (u, m)
    w("| Unscramble %s | %s |" % (label, u.fmt("GB/s", 1e9, 2)))
    w("| memcpy of the same size %s | %s |" % (label, m.fmt("GB/s", 1e9, 2)))
    w("| Unscramble / memcpy, %s | %s |" % (label, ratio(u, m)))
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
if ours and sizes.get("nsis-classic-zlib") and sizes.get("nsis-mui2-zlib"):
    stubs = min(v for k, v in sizes.items() if k.startswith("nsis-") and v)
    ok = ours <= 96 * KB and ours < stubs
    w("| Install.exe ≤ 96 KiB and smaller than both NSIS stubs | %d B vs smallest stub %d B | %s |"
      % (ours, stubs, "met" if ok else "MISSED"))
else:
    w("| Install.exe ≤ 96 KiB and smaller than both NSIS stubs | | not measured |")
a, b = first["p200"]
w("| First page with 200 MiB ≤ 0.5 × NSIS | %s | %s |" % (ratio(a, b), verdict(a, b, 0.5)))
o = inst[("Ours: load + RunInstall", "p200")]
n = inst[("NSIS MUI2 stored, /S", "p200")]
cp = inst[("cp (Linux)", "p200")]
w("| Package to installed files, 200 MiB ≤ 0.4 × NSIS stored /S | %s | %s |" % (ratio(o, n), verdict(o, n, 0.4)))
w("| Package to installed files, 200 MiB ≤ 3 × cp | %s | %s |" % (ratio(o, cp), verdict(o, cp, 3.0)))
u, m = un["16777216"]
if u.ok and m.ok:
    w("| Unscrambling ≥ 0.8 × memcpy (16 MiB) | %s | %s |" % (ratio(u, m), "met" if u.med >= 0.8 * m.med else "MISSED"))
else:
    w("| Unscrambling ≥ 0.8 × memcpy (16 MiB) | | not measured |")
pk = mem.get("inst-ours-p200")
if pk and pk.ok and pt:
    lim = pt / KB + 16 * 1024
    w("| Peak memory ≤ payload total + 16 MiB (200 MiB install) | %.1f MiB vs %.1f MiB | %s |"
      % (pk.med / 1024, lim / 1024, "met" if pk.med <= lim else "MISSED"))
else:
    w("| Peak memory ≤ payload total + 16 MiB (200 MiB install) | | not measured |")
w("| Uninstall ≤ 0.7 × NSIS | %s | %s |" % (ratio(ou, nu), verdict(ou, nu, 0.7)))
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
