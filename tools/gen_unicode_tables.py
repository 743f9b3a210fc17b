#!/usr/bin/env python3
"""Generates common/src/unicode_tables.cpp from the Unicode Character Database.

Reads UnicodeData.txt, CaseFolding.txt and SpecialCasing.txt (Debian package
unicode-data, /usr/share/unicode by default) and writes:
  - white space: general category Zs or bidirectional class WS, B or S;
  - printable: every character whose category is not C* or Z*, plus U+0020
    (the characters that a Python-style string notation shows unescaped);
  - lower case: the simple lower-case mapping, replaced by the unconditional
    SpecialCasing mapping where there is one;
  - case folding: the CaseFolding entries of status C and F.
Single-character mappings are stored as runs (start, end, delta, stride),
longer ones in a small sorted table.

Usage: tools/gen_unicode_tables.py [--ucd DIR] [--out FILE]
"""
import argparse
import os
import re

MAX_MAPPING = 3


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def read_unicode_data(path):
    """Yields (first, last, fields) with the First/Last pairs joined."""
    pending = None
    for fields in read_lines(path):
        cp = int(fields[0], 16)
        name = fields[1]
        if name.endswith(", First>"):
            pending = cp
            continue
        first = pending if name.endswith(", Last>") else cp
        pending = None
        yield first, cp, fields


def version_of(path):
    with open(path, encoding="utf-8") as f:
        match = re.search(r"-(\d+\.\d+\.\d+)\.txt", f.readline())
    return match.group(1) if match else "unknown"


def ranges(code_points):
    out = []
    for cp in sorted(code_points):
        if out and out[-1][1] == cp - 1:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return out


def runs(single):
    """Groups {cp: target} into runs of equal delta and a stride of 1 or 2."""
    out = []
    for cp in sorted(single):
        delta = single[cp] - cp
        if out:
            start, end, run_delta, stride = out[-1]
            gap = cp - end
            if run_delta == delta and gap in (1, 2) and (start == end or gap == stride):
                out[-1] = [start, cp, delta, gap]
                continue
        out.append([cp, cp, delta, 1])
    return out


def split_mappings(mapping):
    single = {cp: t[0] for cp, t in mapping.items() if len(t) == 1}
    multi = {cp: t for cp, t in mapping.items() if len(t) > 1}
    assert all(len(t) <= MAX_MAPPING for t in multi.values())
    return single, multi


def load(ucd):
    space, printable, lower = set(), set(), {}
    for first, last, fields in read_unicode_data(os.path.join(ucd, "UnicodeData.txt")):
        category, bidi, simple_lower = fields[2], fields[4], fields[13]
        for cp in range(first, last + 1):
            if category == "Zs" or bidi in ("WS", "B", "S"):
                space.add(cp)
            if cp == 0x20 or category[0] not in "CZ":
                printable.add(cp)
            if simple_lower:
                lower[cp] = [int(simple_lower, 16)]
    for fields in read_lines(os.path.join(ucd, "SpecialCasing.txt")):
        condition = fields[4] if len(fields) > 4 else ""
        if condition:
            continue
        cp = int(fields[0], 16)
        target = [int(x, 16) for x in fields[1].split()]
        if target == [cp]:
            lower.pop(cp, None)
        else:
            lower[cp] = target
    fold = {}
    for fields in read_lines(os.path.join(ucd, "CaseFolding.txt")):
        if fields[1] in ("C", "F"):
            fold[int(fields[0], 16)] = [int(x, 16) for x in fields[2].split()]
    return space, printable, lower, fold


def emit_ranges(name, values):
    lines = [f"const CodeRange {name}[] = {{"]
    for lo, hi in ranges(values):
        lines.append(f"    {{0x{lo:04X}, 0x{hi:04X}}},")
    lines.append("};")
    return lines


def emit_mapping(prefix, mapping):
    single, multi = split_mappings(mapping)
    lines = [f"const CaseRun {prefix}_RUNS[] = {{"]
    for start, end, delta, stride in runs(single):
        lines.append(f"    {{0x{start:04X}, 0x{end:04X}, {delta}, {stride}}},")
    lines.append("};")
    lines.append(f"const CaseExpansion {prefix}_EXPANSIONS[] = {{")
    for cp in sorted(multi):
        targets = ", ".join(f"0x{t:04X}" for t in multi[cp])
        lines.append(f"    {{0x{cp:04X}, {len(multi[cp])}, {{{targets}}}}},")
    lines.append("};")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..",
                                                      "common", "src", "unicode_tables.cpp"))
    args = parser.parse_args()
    space, printable, lower, fold = load(args.ucd)
    version = version_of(os.path.join(args.ucd, "CaseFolding.txt"))
    lines = [
        "// Generated by tools/gen_unicode_tables.py from the Unicode Character",
        f"// Database {version}. Do not edit; run the script again instead.",
        '#include "unicode_tables.h"',
        "",
        "namespace common::unicode_tables {",
        "",
    ]
    lines += emit_ranges("SPACE", space) + [""]
    lines += emit_ranges("PRINTABLE", printable) + [""]
    lines += emit_mapping("LOWER", lower) + [""]
    lines += emit_mapping("FOLD", fold) + [""]
    for name in ("SPACE", "PRINTABLE", "LOWER_RUNS", "LOWER_EXPANSIONS", "FOLD_RUNS",
                 "FOLD_EXPANSIONS"):
        lines.append(f"const std::size_t {name}_SIZE = sizeof {name} / sizeof {name}[0];")
    lines += ["", "}  // namespace common::unicode_tables", ""]
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
