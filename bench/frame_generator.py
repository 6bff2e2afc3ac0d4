#!/usr/bin/env python3
"""Writes the .frame file of a regular multi-storey, multi-bay plane frame.

    bench/frame_generator.py --storeys N --bays M [--output FILE]

Column lines 0..M at 6 length units apart, levels 0..N (the ground storey 5
high, the others 4); fixed feet, every joint rigid, the bars inextensible.
Columns get EI = 1 + (N - s)/4 in storey s (the lower, the stiffer), beams
EI = 2 and no axial force. Each column line j carries its own load at every
level: w = 1 on line 0, 1.5 on line M, 2 + (j - 1)/4 on the interior lines,
so the column of line j in storey s is compressed by N = (N - s + 1) * w_j:
no two column lines and no two storeys alike. The parameter is the ground
storey's column on line 0.

Joints are named J{level}_{line}, columns C{storey}_{line}, beams B{level}_{bay}.
Prints the file to stdout, or writes FILE.
"""
import argparse
import sys

SPAN = 6
GROUND_HEIGHT = 5
STOREY_HEIGHT = 4
BEAM_EI = 2


def number(value):
    """The shortest decimal of a value that is a multiple of 1/4."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return text or "0"


def line_load(line, bays):
    if line == 0:
        return 1.0
    if line == bays:
        return 1.5
    return 2 + (line - 1) / 4


def frame_text(storeys, bays):
    joints = (storeys + 1) * (bays + 1)
    bars = storeys * (bays + 1) + storeys * bays
    out = [f"# {storeys}-storey {bays}-bay plane frame: {joints} joints, {bars} bars "
           f"(bench/frame_generator.py --storeys {storeys} --bays {bays})",
           "# fixed feet, rigid joints, inextensible bars; columns loaded, beams not", ""]
    heights = [0]
    for storey in range(1, storeys + 1):
        heights.append(heights[-1] + (GROUND_HEIGHT if storey == 1 else STOREY_HEIGHT))
    for level in range(storeys + 1):
        for line in range(bays + 1):
            support = " fixed" if level == 0 else ""
            out.append(f"node J{level}_{line} {line * SPAN} {heights[level]}{support}")
    out.append("")
    for storey in range(1, storeys + 1):
        ei = 1 + (storeys - storey) / 4
        for line in range(bays + 1):
            n = (storeys - storey + 1) * line_load(line, bays)
            out.append(f"bar C{storey}_{line} J{storey - 1}_{line} J{storey}_{line} EI={number(ei)} N={number(n)}")
        for bay in range(1, bays + 1):
            out.append(f"bar B{storey}_{bay} J{storey}_{bay - 1} J{storey}_{bay} EI={BEAM_EI}")
    out += ["", "parameter C1_0", ""]
    return "\n".join(out)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes an n-storey m-bay plane frame as a .frame file.")
    parser.add_argument("--storeys", type=int, required=True)
    parser.add_argument("--bays", type=int, required=True)
    parser.add_argument("--output", help="the file to write (default: stdout)")
    arguments = parser.parse_args(argv)
    if not 1 <= arguments.storeys <= 1000 or not 1 <= arguments.bays <= 1000:
        parser.error("--storeys and --bays must be 1 to 1000")
    text = frame_text(arguments.storeys, arguments.bays)
    if arguments.output:
        with open(arguments.output, "w", encoding="utf-8") as file:
            file.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
