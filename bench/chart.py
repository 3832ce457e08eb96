#!/usr/bin/env python3
"""Draws the targets against NSIS from a benchmark table (results.md) as a PNG bar chart.

One bar per target, Install.exe's figure divided by NSIS's (below 1.0 is better), the target
line marked on each bar, green when met and red when missed. Drawn with ImageMagick's convert,
so no plotting library is needed; the PNG carries no time stamp, so the same table gives the
same file.
usage: chart.py <results.md> <out.png>
"""
import re
import subprocess
import sys

src, out = sys.argv[1], sys.argv[2]
text = open(src, encoding="utf-8").read()

# (short label, our figure, NSIS's, the limit as a ratio, unit, the NSIS peer)
bars = []
short = [("Launch to first page", "first page, small package"),
         ("Launch to completion page, 20 MiB", "install 20 MiB, GUI"),
         ("Work at 20 MiB", "install 20 MiB, EXECUTE on"),
         ("Launch to completion page, 200 MiB", "install 200 MiB, GUI"),
         ("Work at 200 MiB", "install 200 MiB, EXECUTE on"),
         ("Uninstall from the registered command", "uninstall, GUI")]
# Drawn when measured: they need the installer's quiet switches.
optional = [("Quiet installation", "quiet install 200 MiB"), ("Quiet uninstallation", "quiet uninstall")]
row = re.compile(r"^\| (?P<label>[^|]+?) \| (?P<ratio>[0-9.]+)× \((?P<ours>[0-9.]+) against "
                 r"(?P<peer>[0-9.]+) ms\) \| (?P<verdict>met|MISSED) \|$")
for line in text.splitlines():
    m = row.match(line)
    if not m:
        continue
    limit = re.search(r"≤ ([0-9.]+)×", m["label"])
    name = next((s for prefix, s in short + optional if m["label"].startswith(prefix)), None)
    # Only targets against NSIS: the first page is also held to the bare themed program.
    if limit and name and "NSIS" in m["label"][limit.end():]:
        bars.append((name, float(m["ours"]), float(m["peer"]), float(limit[1]), "ms"))

# Size: Install.exe against the NSIS Modern UI 2 stub in the same seven languages; the limit in
# KiB from the size target, as a ratio to that stub.
ours = re.search(r"^\| Install\.exe \(7 languages[^|]*\| (\d+) \|", text, re.M)
mui2 = re.search(r"^\| NSIS Modern UI 2, 7 languages \(zlib\) \| (\d+) \|", text, re.M)
size_limit = re.search(r"^\| Install\.exe size: ≤ (\d+) KiB", text, re.M)
if ours and mui2 and size_limit:
    peer = int(mui2[1])
    bars.append(("size, 7 languages (MUI2 zlib)", int(ours[1]), peer,
                 int(size_limit[1]) * 1024 / peer, "B"))
# A target whose row report.py words differently would drop out of the picture unseen.
missing = [s for _, s in short if s not in [b[0] for b in bars]]
if not (ours and mui2 and size_limit):
    missing.append("size")
if missing:
    sys.exit("chart.py: %s: no figures for %s" % (src, ", ".join(missing)))

W, left, right, top, bar_h, gap = 980, 250, 215, 58, 26, 16
H = top + len(bars) * (bar_h + gap) + 58
scale_max = max(1.2, max(max(o / p, lim) for _, o, p, lim, _ in bars) * 1.1)


def x(r):
    return left + (W - left - right) * r / scale_max


def esc(s):
    return s.replace("\\", "\\\\").replace("'", "\\'")


draw = []
draw.append("fill black font-size 16 text 20,28 'Quillet against NSIS: ours / NSIS "
            "(shorter is better; | is the target)'")
# Axis with ticks every 0.2 and the line of parity with NSIS.
base = top + len(bars) * (bar_h + gap)
draw.append("stroke gray70 fill none line %d,%d %d,%d" % (left, top - 8, left, base))
t = 0.0
while t <= scale_max + 1e-9:
    draw.append("stroke gray85 line %.1f,%d %.1f,%d" % (x(t), top - 8, x(t), base))
    draw.append("stroke none fill gray40 font-size 11 text %.1f,%d '%.1f'" % (x(t) - 8, base + 16, t))
    t += 0.2
draw.append("stroke gray30 stroke-dasharray 4,3 line %.1f,%d %.1f,%d" % (x(1.0), top - 14, x(1.0), base))
draw.append("stroke none fill gray30 font-size 11 text %.1f,%d 'NSIS = 1.0'" % (x(1.0) - 28, top - 18))
draw.append("stroke-dasharray none")
for i, (name, o, p, lim, unit) in enumerate(bars):
    y = top + i * (bar_h + gap)
    r = o / p
    met = r <= lim
    colour = "#3a8f3a" if met else "#c0392b"
    draw.append("stroke none fill black font-size 13 text 20,%d '%s'" % (y + 18, esc(name)))
    draw.append("fill '%s' rectangle %d,%d %.1f,%d" % (colour, left, y, x(r), y + bar_h))
    # The target line, across the bar and a little beyond.
    draw.append("stroke black stroke-width 3 line %.1f,%d %.1f,%d" % (x(lim), y - 5, x(lim), y + bar_h + 5))
    note = W - right + 24
    draw.append("stroke-width 1 stroke none fill black font-size 12 text %d,%d '%.2f× (≤ %.2f×) %s'"
                % (note, y + 12, r, lim, "met" if met else "missed"))
    figures = "%g : %g ms" % (o, p) if unit == "ms" else "%d : %d bytes" % (o, p)
    draw.append("fill gray35 font-size 11 text %d,%d '%s'" % (note, y + 26, figures))
draw.append("fill gray35 font-size 11 text 20,%d 'From %s, made by make bench.'" % (H - 12, esc(src.split("/")[-1])))

cmd = ["convert", "-size", "%dx%d" % (W, H), "xc:white", "-font", "DejaVu-Sans",
       "-draw", " ".join(draw), "-strip", "-define", "png:exclude-chunks=date,time", out]
subprocess.run(cmd, check=True)
