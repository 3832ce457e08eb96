#!/usr/bin/env python3
"""Writes one benchmark payload set: the seven kinds of files our package carries, and the
cabtool manifest that packs them, so that our package and the NSIS peers carry the same bytes.

usage: gen_payload.py <out-dir> <total MiB, 0 for tiny>

The three large files share the total (60/20/20 %). Their bytes are half random and half a
repeated text, block by block, so that a compressing installer gains about a half, as it would on
real programs; a fixed seed makes every run's payload the same.
"""
import os
import random
import sys

out, total_mib = sys.argv[1], float(sys.argv[2])
os.makedirs(out, exist_ok=True)
rng = random.Random(20261207)
TEXT = (b"Quillet writes, keeps and backs up your notes. " * 700)[:32768]


def blob(path, size):
    with open(path, "wb") as f:
        left = size
        while left > 0:
            rnd = rng.randbytes(32768)
            block = (rnd + TEXT)[:min(65536, left)]
            f.write(block)
            left -= len(block)


MiB = 1 << 20
if total_mib == 0:  # the tiny set: one byte a file, for the bare size of an installer
    sizes = {"quillet.exe": 1, "paxlib9x.dll": 1, "paxlibnt.dll": 1}
    lang_size = 1
else:
    t = int(total_mib * MiB)
    sizes = {"quillet.exe": t * 6 // 10, "paxlib9x.dll": t * 2 // 10, "paxlibnt.dll": t - t * 8 // 10}
    lang_size = 48 * 1024
for name, size in sizes.items():
    blob(os.path.join(out, name), size)
with open(os.path.join(out, "Setup.ini"), "wb") as f:
    f.write(b"[OTHER]\r\nFOLDERNAME=Quillet Bench\r\nSOFTNAME=Quillet Bench.exe\r\n")
with open(os.path.join(out, "Backup.ini"), "wb") as f:
    f.write(b"[BACKUP]\r\nENABLED=1\r\n")

langs = [("en", "English", "langid = 9"), ("de", "German", "langid = 7"),
         ("fr", "French", "langid = 12"), ("it", "Italian", "langid = 16"),
         ("ja", "Japanese", "langid = 17"), ("zh_CN", "Simplified Chinese", "codepage = 936"),
         ("zh_TW", "Traditional Chinese", "codepage = 950")]
manifest = ["scramble = 0xC3A4F1E5",
            "quillet.exe = quillet.exe", "Setup.ini = Setup.ini", "paxlib9x.dll = paxlib9x.dll",
            "paxlibnt.dll = paxlibnt.dll", "Backup.ini = Backup.ini"]
for code, name, key in langs:
    blob(os.path.join(out, code + ".dll"), lang_size)
    with open(os.path.join(out, code + ".rtf"), "wb") as f:
        f.write(b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Quillet licence} "
                + code.encode() + b"\\par " + b"Benchmark licence text. " * 40 + b"\\par}")
    manifest += ["[language %s]" % name, key, "library = %s.dll" % code, "licence = %s.rtf" % code]
with open(os.path.join(out, "package.manifest"), "w") as f:
    f.write("\n".join(manifest) + "\n")
