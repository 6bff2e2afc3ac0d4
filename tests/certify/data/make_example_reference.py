#!/usr/bin/env python3
"""Writes example_reference.txt: the roots and poles of the built-in examples 1
to 4 over [0, 6.28], from the special functions' formulas as the program states
them (not the rewritten forms the certified scan evaluates), in 50 digits with
mpmath (Debian's python3-mpmath):

    F1(x) = x^2 sin x / (3 (sin x - x cos x))      F4(x) = F1(x/2)
    H1(x) = x^3 cos x / (3 (sin x - x cos x))      H2(x) = H1(x/2)
    F2(x) = x cos(x/2) (sin x - x cos x) / (16 sin(x/2) cos(x/2) (sin(x/2) - (x/2) cos(x/2)))

Poles: the zeros of the denominators (tan u = u, sin(u/2) = 0, tan(u/2) = u/2
for each argument u = c x), kept where |f| exceeds 1e15 at 1e-20 from them;
the order is read from how |f| grows between 1e-20 and 1e-22, the sign change
from f on both sides. Roots: sign changes of f on a grid of step 1e-4 that hold
no pole, each refined by bisection to 1e-40 and kept where |f| < 1e-30 there.

Run it from this folder: python3 make_example_reference.py > example_reference.txt
"""
from mpmath import mp, mpf, sin, cos, sqrt, pi, findroot, log

mp.dps = 50


def F1(x):
    return x * x * sin(x) / (3 * (sin(x) - x * cos(x)))


def H1(x):
    return x ** 3 * cos(x) / (3 * (sin(x) - x * cos(x)))


def F2(x):
    h = x / 2
    return x * cos(h) * (sin(x) - x * cos(x)) / (16 * sin(h) * cos(h) * (sin(h) - h * cos(h)))


def F4(x):
    return F1(x / 2)


def H2(x):
    return H1(x / 2)


C = mpf("1.53")
S = sqrt(mpf(1) / mpf("2.5"))
EXAMPLES = {
    1: (lambda x: (F2(x) + mpf("1.5")) * (F2(2 * x) + 3) - mpf(9) / 16, [2, 1]),
    2: (lambda x: F2(x) * (H2(x) / 18 + H1(S * x) / 54) - F4(x) ** 2 / 36, [1, mpf(1) / 2, S]),
    3: (lambda x: (mpf("0.75") + mpf("0.33") * F1(C * x)) * ((H1(x) + H1(C * x)) / 243) - (F1(C * x) / 27) ** 2,
        [C, 1]),
    4: (lambda x: (F1(x) + 1) * (mpf("0.111") + mpf("0.444") * H2(mpf("0.633") * x) + mpf("0.111") * H1(x))
        - mpf("0.111") * (F1(x) ** 2), [1, mpf("0.633") / 2]),
}
LO, HI = mpf(0), mpf("6.28")


def tan_roots(limit):
    """The positive roots of tan u = u below limit."""
    roots = []
    k = 1
    while True:
        r = findroot(lambda u: sin(u) - u * cos(u), (k + mpf("0.5")) * pi - mpf("0.1"))
        if r > limit:
            return roots
        roots.append(r)
        k += 1


def candidate_poles(scales):
    """Zeros of every denominator of the special functions at u = c x in [LO, HI]."""
    points = set()
    for c in scales:
        umax = HI * c * 2
        for r in tan_roots(umax + 1):
            for u in (r, 2 * r):  # F1, H1: tan u = u;  F2: tan(u/2) = u/2
                points.add(u / c)
        k = 1
        while 2 * k * pi / c <= HI:  # F2: sin(u/2) = 0
            points.add(2 * k * pi / c)
            k += 1
    return sorted(p for p in points if LO < p < HI)


def poles_of(f, scales):
    poles = []
    for p in candidate_poles(scales):
        e1, e2 = mpf("1e-20"), mpf("1e-22")
        left, right = f(p - e1), f(p + e1)
        if min(abs(left), abs(right)) < mpf("1e15"):
            continue
        order = int(round(float(log(abs(f(p + e2)) / abs(right)) / log(e1 / e2))))
        poles.append((p, order, (left > 0) != (right > 0)))
    return poles


def roots_of(f, poles):
    roots = []
    step = mpf("1e-4")
    n = int((HI - LO) / step)
    xs = [LO + step * (i + 1) for i in range(n)]  # f(0) is 0/0 in these formulas
    values = [f(x) for x in xs]
    for i in range(len(xs) - 1):
        a, b = xs[i], xs[i + 1]
        if (values[i] > 0) == (values[i + 1] > 0):
            continue
        if any(a <= p <= b for p, _, _ in poles):
            continue
        fa = values[i]
        while b - a > mpf("1e-40"):
            m = (a + b) / 2
            if (f(m) > 0) == (fa > 0):
                a = m
            else:
                b = m
        if abs(f((a + b) / 2)) < mpf("1e-30"):
            roots.append((a + b) / 2)
    return roots


def main():
    print("# Roots and poles of the built-in examples 1 to 4 over [0, 6.28], 50 digits.")
    print("# Written by make_example_reference.py (mpmath) from the formulas as the program states them.")
    print("# example N root X | example N pole X ORDER sign-change|no-sign-change")
    for number, (f, scales) in EXAMPLES.items():
        poles = poles_of(f, scales)
        entries = [(x, "root " + mp.nstr(x, 40)) for x in roots_of(f, poles)]
        entries += [(p, "pole %s %d %s" % (mp.nstr(p, 40), order, "sign-change" if change else "no-sign-change"))
                    for p, order, change in poles]
        for _, text in sorted(entries):
            print("example %d %s" % (number, text))


if __name__ == "__main__":
    main()
