#!/usr/bin/python3
"""Checks the finite-element buckling reference against the frames' known answers.

    bench/check_frame_fe.py [FILE.frame ...]     (default: bench/frames/*.frame)

A frame file states what it is known to give in comments:

    # expect-below: X                  the values listed are every critical value below x = X
    # expect: VALUE [multiplicity K]   a critical value (in order; without expect-below, the first ones)

Each frame is solved with 40 elements per bar (the reference's mesh) and with
80; the table shows the relative error of both against the known value and the
observed order of convergence, log2(error40 / error80), which is 4 for cubic
elements with the consistent geometric stiffness. A frame with no known answer
gets its values below x = 6 from 40 elements and a Richardson estimate from 40
and 80 (x80 + (x80 - x40)/15). Exit status 1 when a count or a multiplicity
differs or an error at 40 elements is over 1e-5; run by hand, not by the tests.
"""
import math
import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import frame_fe_buckling as fe  # noqa: E402

TOLERANCE = 1e-5
UNKNOWN_TO = 6.0
EXPECT = re.compile(r"#\s*expect:\s*(\S+)(?:\s+multiplicity\s+(\d+))?", re.I)
EXPECT_BELOW = re.compile(r"#\s*expect-below:\s*(\S+)", re.I)


def expectations(text):
    below, values = None, []
    for line in text.splitlines():
        if match := EXPECT_BELOW.match(line.strip()):
            below = float(match.group(1))
        elif match := EXPECT.match(line.strip()):
            values.append((float(match.group(1)), int(match.group(2) or 1)))
    return below, values


def solve(path, elements, to):
    frame = fe.read_frame(path.read_bytes())
    return fe.solve(frame, elements, to, "sparse")


def check(path):
    """Prints the frame's rows; returns False when the FE misses a known answer."""
    text = path.read_text()
    below, known = expectations(text)
    if not known:
        coarse, fine = solve(path, 40, UNKNOWN_TO), solve(path, 80, UNKNOWN_TO)
        for x40, x80 in zip(coarse["values"], fine["values"]):
            estimate = x80 + (x80 - x40) / 15
            print(f"| {path.name} | — | {x40:.12f} | Richardson {estimate:.12f} | "
                  f"{abs(x40 - estimate) / estimate:.1e} | — | — |")
        if len(coarse["values"]) != len(fine["values"]):
            print(f"| {path.name} | 40 and 80 elements disagree on the count below {UNKNOWN_TO} | | | | | **fail** |")
            return False
        return True
    coarse, fine = solve(path, 40, below), solve(path, 80, below)
    good = True
    if below is None:
        coarse["critical"], fine["critical"] = coarse["critical"][:len(known)], fine["critical"][:len(known)]
    found = [(c["x"], c["multiplicity"]) for c in coarse["critical"]]
    finer = [c["x"] for c in fine["critical"]]
    if [k for _, k in found] != [k for _, k in known] or len(finer) != len(found):
        print(f"| {path.name} | known {known} | FE {found} | | | | **fail** |")
        return False
    for (value, multiplicity), (x40, _), x80 in zip(known, found, finer):
        e40, e80 = abs(x40 - value) / value, abs(x80 - value) / value
        order = math.log2(e40 / e80) if e40 > 0 and e80 > 0 else float("nan")
        ok = e40 <= TOLERANCE
        good &= ok
        times = f" (×{multiplicity})" if multiplicity > 1 else ""
        print(f"| {path.name} | {value:.14g}{times} | {x40:.12f} | {x80:.12f} | {e40:.1e} | {e80:.1e} / "
              f"{order:.2f} | {'ok' if ok else '**fail**'} |")
    return good


def main(argv):
    files = [Path(a) for a in argv] or sorted((Path(__file__).resolve().parent / "frames").glob("*.frame"))
    print("| frame | known x | FE, 40 per bar | FE, 80 per bar | error, 40 | error, 80 / order | |")
    print("|---|---|---|---|---|---|---|")
    good = True
    for path in files:
        try:
            good &= check(path)
        except (fe.FrameError, fe.Mechanism) as error:
            print(f"| {path.name} | {getattr(error, 'message', 'a mechanism')} | | | | | **fail** |")
            good = False
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
