#!/usr/bin/env python3
"""The table of bench/wall.sh from its raw.txt: per program the largest package that installed,
with its times and peak memory, and the smallest that did not, with what the installer said.

usage: wall_report.py <raw.txt>
"""
import re
import sys

MiB = 1 << 20
tries, results, head, elapsed = [], {}, [], None
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    if line.startswith(("command ", "machine ")):
        head.append(line.split(" ", 1)[1])
    elif line.startswith("elapsed "):
        elapsed = int(line.split()[1])
    elif " result " in line:
        kind, _, rest = line.split(" ", 2)
        results[kind] = rest.split()
    elif line.split(" ", 1)[0] in ("before", "after"):
        kind, mib, held, verdict, rest = line.split(" ", 4)
        inst, _, uninst = rest.partition(" | ")
        tries.append(dict(kind=kind, mib=int(mib), held=int(held), ok=verdict == "ok",
                          inst=dict(re.findall(r"(\w+)=(\S+)", inst)), inst_raw=inst,
                          uninst=dict(re.findall(r"(\w+)=(\S+)", uninst)), uninst_raw=uninst))


def s(ms):
    return "%.1f s" % (float(ms) / 1000) if ms else "-"


def why(t):
    m = re.search(r"error=(.*)", t["inst_raw"])
    if m:
        return m.group(1).strip()
    m = re.search(r"error=(.*)", t["uninst_raw"])
    return "uninstall: " + m.group(1).strip() if m else ""


names = {"before": "without the flag (2 GB of address space)",
         "after": "large-address aware, as built (4 GB under 64-bit Wine)"}
print("# The largest package that installs\n")
for h in head:
    print("- " + h)
if elapsed is not None:
    print("- elapsed %d min" % (elapsed // 60))
print()
print("| Install.exe | largest that installs | held in memory | launch to first page | "
      "EXECUTE to completion | peak working set | uninstall (-z) | smallest refused | what it said |")
print("|---|---|---|---|---|---|---|---|---|")
for kind in ("before", "after"):
    if kind not in results:
        continue
    r = results[kind]
    ok = [t for t in tries if t["kind"] == kind and t["ok"]]
    bad = [t for t in tries if t["kind"] == kind and not t["ok"]]
    best = max(ok, key=lambda t: t["mib"]) if ok else None
    worst = min(bad, key=lambda t: t["mib"]) if bad else None
    if best:
        i, u = best["inst"], best["uninst"]
        cells = ["%d MiB" % best["mib"] + (" or more" if r[0] == "at-least" else ""),
                 "%d MiB" % (best["held"] // MiB), s(i.get("first_ms")), s(i.get("execute_ms")),
                 "%d MiB" % (float(i.get("peak_kb", 0)) // 1024), s(u.get("gone_ms"))]
    else:
        cells = ["below %s MiB" % r[1]] + ["-"] * 5
    cells += (["%d MiB" % worst["mib"], why(worst)] if worst else ["-", "-"])
    print("| %s | %s |" % (names[kind], " | ".join(cells)))
print("\nEvery try (MiB of package file; held: the payloads the installer holds on an English "
      "system):\n")
print("| Install.exe | package | held | result | first page | EXECUTE | peak | uninstall |")
print("|---|---|---|---|---|---|---|---|")
for t in tries:
    i, u = t["inst"], t["uninst"]
    print("| %s | %d MiB | %d MiB | %s | %s | %s | %s | %s |" % (
        t["kind"], t["mib"], t["held"] // MiB, "installed and removed" if t["ok"] else why(t),
        s(i.get("first_ms")), s(i.get("execute_ms")),
        "%d MiB" % (float(i["peak_kb"]) // 1024) if "peak_kb" in i else "-", s(u.get("gone_ms"))))
