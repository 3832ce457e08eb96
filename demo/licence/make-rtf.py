#!/usr/bin/env python3
"""Generates the demo licence texts in rich text format from the UTF-8 sources beside it.

Each language's text is encoded in its ANSI code page, every non-ASCII byte written as \\'hh, with
the font's \\fcharset set to match, so that the rich-text control of any Windows (and Wine)
shows it correctly. **text** becomes bold. Run after editing a .txt file and commit the .rtf.
"""
import pathlib
import re

# language file -> (code page, Python codec, RTF font charset, font name)
LANGUAGES = {
    "en": (1252, "cp1252", 0, "Arial"),
    "de": (1252, "cp1252", 0, "Arial"),
    "fr": (1252, "cp1252", 0, "Arial"),
    "it": (1252, "cp1252", 0, "Arial"),
    "ja": (932, "cp932", 128, "MS UI Gothic"),
    "zh-CN": (936, "gbk", 134, "SimSun"),
    "zh-TW": (950, "cp950", 136, "PMingLiU"),
}


def escape(text, codec):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            # Every byte of a multibyte character is escaped: a trail byte may be '\', '{' or '}'.
            out.extend("\\'%02x" % b for b in ch.encode(codec))
    return "".join(out)


def to_rtf(text, cp, codec, charset, font):
    lines = [
        "{\\rtf1\\ansi\\ansicpg%d\\deff0" % cp,
        "{\\fonttbl{\\f0\\fnil\\fcharset%d %s;}}" % (charset, font),
        "\\viewkind4\\uc1\\pard\\f0\\fs20",
    ]
    for line in text.rstrip("\n").split("\n"):
        parts = re.split(r"\*\*(.+?)\*\*", line)
        body = "".join(("{\\b %s}" if i % 2 else "%s") % escape(p, codec)
                       for i, p in enumerate(parts))
        lines.append(body + "\\par")
    lines.append("}")
    return "\r\n".join(lines) + "\r\n"


def main():
    here = pathlib.Path(__file__).resolve().parent
    for name, (cp, codec, charset, font) in LANGUAGES.items():
        text = (here / (name + ".txt")).read_text(encoding="utf-8")
        rtf = to_rtf(text, cp, codec, charset, font)
        (here / (name + ".rtf")).write_bytes(rtf.encode("ascii"))


if __name__ == "__main__":
    main()
