#!/usr/bin/env python3
"""The table of bench/wall.sh from its raw.txt: per program and layout the largest package that
installed, with its times and peak memory, and the smallest that did not, with what the installer
said.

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
        kind, layout, _, rest = line.split(" ", 3)
        results[(kind, layout)] = rest.split()
    elif line.split(" ", 1)[0] in ("before", "after"):
        kind, layout, mib, held, largest, verdict, rest = line.split(" ", 6)
        inst, _, uninst = rest.partition(" | ")
        tries.append(dict(kind=kind, layout=layout, mib=int(mib), held=int(held),
                          largest=int(largest), ok=verdict == "ok",
                          inst=dict(re.findall(r"(\w+)=(\S+)", inst)), inst_raw=inst,
                          uninst=dict(re.findall(r"(\w+)=(\S+)", uninst)), uninst_raw=uninst))


def s(ms):
    return "%.1f s" % (float(ms) / 1000) if ms else "-"


def why(t):
    # The driver writes its error with underscores for blanks.
    m = re.search(r"error=(.*)", t["inst_raw"])
    if m:
        return m.group(1).strip().replace("_", " ")
    m = re.search(r"error=(.*)", t["uninst_raw"])
    return "uninstall: " + m.group(1).strip().replace("_", " ") if m else ""


names = {"before": "without the flag (2 GB of address space)",
         "after": "large-address aware, as built (4 GB under 64-bit Wine)"}
layouts = {"one": "one payload", "split": "three payloads of a third each"}
print("# The largest package that installs\n")
for h in head:
    print("- " + h)
if elapsed is not None:
    print("- elapsed %d min" % (elapsed // 60))
print()
print("| Install.exe | layout | largest package that installs | held in memory | its largest "
      "payload | launch to first page | EXECUTE to completion | peak working set | uninstall (-z) | "
      "smallest refused | what it said |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for layout in ("one", "split"):
    for kind in ("before", "after"):
        if (kind, layout) not in results:
            continue
        r = results[(kind, layout)]
        mine = [t for t in tries if t["kind"] == kind and t["layout"] == layout]
        ok = [t for t in mine if t["ok"]]
        bad = [t for t in mine if not t["ok"]]
        best = max(ok, key=lambda t: t["mib"]) if ok else None
        worst = min(bad, key=lambda t: t["mib"]) if bad else None
        if best:
            i, u = best["inst"], best["uninst"]
            cells = ["%d MiB" % best["mib"] + (" or more" if r[0] == "at-least" else ""),
                     "%d bytes" % best["held"], "%d bytes" % best["largest"],
                     s(i.get("first_ms")), s(i.get("execute_ms")),
                     "%d MiB" % (float(i.get("peak_kb", 0)) // 1024), s(u.get("gone_ms"))]
        else:
            cells = ["below %s MiB" % r[1]] + ["-"] * 6
        cells += (["%d MiB" % worst["mib"], why(worst)] if worst else ["-", "-"])
        print("| %s | %s | %s |" % (names[kind], layouts[layout], " | ".join(cells)))
print("\nEvery try (MiB of package file; held: the payloads the installer holds on an English "
      "system):\n")
print("| Install.exe | layout | package | held | result | first page | EXECUTE | peak | uninstall |")
print("|---|---|---|---|---|---|---|---|---|")
for t in tries:
    i, u = t["inst"], t["uninst"]
    print("| %s | %s | %d MiB | %d MiB | %s | %s | %s | %s | %s |" % (
        t["kind"], t["layout"], t["mib"], t["held"] // MiB, "installed and removed" if t["ok"] else why(t),
        s(i.get("first_ms")), s(i.get("execute_ms")),
        "%d MiB" % (float(i["peak_kb"]) // 1024) if "peak_kb" in i else "-", s(u.get("gone_ms"))))
