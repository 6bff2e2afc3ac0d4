#!/usr/bin/python3
"""Finite-element linear buckling of a plane frame: the reference that the
exact frame solver is measured against.

    bench/frame_fe_buckling.py FILE.frame [--to X] [--elements N] [--method sparse|dense]

Reads a `.frame` file (node, bar and parameter statements), meshes every bar
into N Euler-Bernoulli elements (40 by default) with cubic Hermite bending and
the consistent geometric stiffness of its axial force N*P, and solves the
generalised eigenproblem K q = P K_G q for the smallest load factors P. Each
critical value is reported as the parameter bar's nu = L*sqrt(N*P/EI), the
number `stabscan --frame` calls x, together with every compressed bar's own nu.
Prints one JSON object:

    {"file": .., "parameter": BAR, "elements_per_bar": N, "unknowns": n,
     "critical_parameter": {"x": .., "P": ..} or null,
     "critical": [{"x": .., "P": .., "multiplicity": k, "nu": {BAR: .., ...}}, ...],
     "values": [x, ...], "to": X or null, "method": "dense"|"sparse"}

Without --to, "critical" holds the critical parameter only (with its
multiplicity); with --to X, every critical value below x = X, repeated values
grouped ("values" lists them one by one).

Inextensible bars (no EA) are modelled by constraints, not by a large EA: the
joint translations are restricted exactly to those that keep every such bar's
length (a null-space basis of the length constraints), and the nodes inside
such a bar move only across it. A large EA would converge to the same answer
only as EA grows, and would spoil the conditioning of K as it did; the
constraints give the inextensible model itself, with the mesh as the only
approximation. Bars with EA get axial degrees of freedom and EA/h axial
stiffness. A hinged end has a rotation of its own, not tied to the joint's.

Faults in the file are reported as FILE:LINE: message on stderr, exit 2; a
frame whose stiffness at P = 0 is singular (a mechanism), exit 2 too.
This is a benchmark tool, not part of the system: it needs Debian's
python3-numpy and python3-scipy (scripts/install-dependencies --bench).
"""
import argparse
import json
import math
import re
import sys

import numpy as np
import scipy.linalg
import scipy.sparse
import scipy.sparse.linalg

DEFAULT_ELEMENTS = 40
PIVOT_TOLERANCE = 1e-10  # a pivot this small beside its diagonal entry: K is singular (a mechanism)
GROUP_TOLERANCE = 1e-8  # relative: FE values this close are one multiple value
MAX_FILE_BYTES = 1 << 20
MAX_LINE_CHARS = 4096


class FrameError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line, self.message = line, message


# --- reading ---------------------------------------------------------------------------

DECIMAL = r"(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?"
NUMBER = re.compile(rf"^([+-]?{DECIMAL})(?:/({DECIMAL}))?$")


def parse_number(text, line, what):
    match = NUMBER.match(text)
    if not match:
        raise FrameError(line, f"{what}: '{text}' is not a number (a decimal such as 4, 0.5, 1e-3 or a fraction 1/3)")
    value = float(match.group(1))
    if match.group(2) is not None:
        denominator = float(match.group(2))
        if denominator == 0:
            raise FrameError(line, f"{what}: '{text}' divides by zero")
        value /= denominator
    if not math.isfinite(value) or (value != 0 and not 1e-300 < abs(value) < 1e300):
        raise FrameError(line, f"{what}: '{text}' is out of range")
    return value


class Node:
    def __init__(self, name, x, y, held, line):
        self.name, self.x, self.y, self.held, self.line = name, x, y, held, line


class Bar:
    def __init__(self, name, start, end, ei, n, ea, hinges, line):
        self.name, self.start, self.end, self.ei, self.n, self.ea = name, start, end, ei, n, ea
        self.hinges, self.line = hinges, line  # hinges: the set of end nodes pinned to their joint


class Frame:
    def __init__(self):
        self.nodes, self.bars, self.parameter = {}, [], None

    def bar(self, name):
        return next((b for b in self.bars if b.name == name), None)


SUPPORTS = {"fixed": {"x", "y", "r"}, "pinned": {"x", "y"}, "free": set()}


def parse_support(word, line):
    key = word.lower()
    if key in SUPPORTS:
        return set(SUPPORTS[key])
    if key.startswith("hold="):
        held = set()
        for part in key[5:].split(","):
            if part not in ("x", "y", "r"):
                raise FrameError(line, f"hold= takes x, y and r, not '{part}'")
            held.add(part)
        return held
    raise FrameError(line, f"unknown support '{word}' (fixed, pinned, free or hold=x,y,r)")


def parse_node(words, line, frame):
    if len(words) not in (4, 5):
        raise FrameError(line, "a node is: node NAME X Y [fixed|pinned|free|hold=LIST]")
    name = words[1]
    if name in frame.nodes:
        raise FrameError(line, f"node '{name}' is defined twice (first on line {frame.nodes[name].line})")
    x = parse_number(words[2], line, "X")
    y = parse_number(words[3], line, "Y")
    held = parse_support(words[4], line) if len(words) == 5 else set()
    frame.nodes[name] = Node(name, x, y, held, line)


def parse_bar(words, line, frame):
    if len(words) < 5:
        raise FrameError(line, "a bar is: bar NAME NODE1 NODE2 EI=VALUE [N=VALUE] [EA=VALUE] [hinge=NODE|both]")
    name, start, end = words[1], words[2], words[3]
    if frame.bar(name):
        raise FrameError(line, f"bar '{name}' is defined twice (first on line {frame.bar(name).line})")
    for node in (start, end):
        if node not in frame.nodes:
            raise FrameError(line, f"unknown node '{node}'")
    if start == end:
        raise FrameError(line, f"bar '{name}' joins node '{start}' to itself")
    values, hinges = {}, set()
    for word in words[4:]:
        key, _, value = word.partition("=")
        key = key.lower()
        if key in ("ei", "n", "ea") and value:
            if key in values:
                raise FrameError(line, f"{key.upper()}= is given twice")
            values[key] = parse_number(value, line, key.upper())
        elif key == "hinge" and value:
            if value.lower() == "both":
                hinges |= {start, end}
            elif value in (start, end):
                hinges.add(value)
            else:
                raise FrameError(line, f"hinge at '{value}', which is not an end of bar '{name}'")
        else:
            raise FrameError(line, f"unknown bar property '{word}' (EI=, N=, EA=, hinge=)")
    if "ei" not in values:
        raise FrameError(line, f"bar '{name}' has no EI=")
    if values["ei"] <= 0:
        raise FrameError(line, "EI must be positive")
    if "ea" in values and values["ea"] <= 0:
        raise FrameError(line, "EA must be positive")
    a, b = frame.nodes[start], frame.nodes[end]
    if math.hypot(b.x - a.x, b.y - a.y) == 0:
        raise FrameError(line, f"bar '{name}' has zero length")
    frame.bars.append(Bar(name, start, end, values["ei"], values.get("n", 0.0), values.get("ea"), hinges, line))


def read_frame(data):
    """The frame in `data` (bytes); raises FrameError."""
    if len(data) > MAX_FILE_BYTES:
        raise FrameError(0, f"the file is over {MAX_FILE_BYTES} bytes")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = data[:error.start].count(b"\n") + 1
        raise FrameError(line, "the text is not UTF-8") from None
    frame, parameter_line = Frame(), 0
    for number, raw in enumerate(text.splitlines(), start=1):
        if len(raw) > MAX_LINE_CHARS:
            raise FrameError(number, f"the line is over {MAX_LINE_CHARS} characters")
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        keyword = words[0].lower()
        if keyword == "node":
            parse_node(words, number, frame)
        elif keyword == "bar":
            parse_bar(words, number, frame)
        elif keyword == "parameter":
            if len(words) != 2:
                raise FrameError(number, "parameter takes one bar name")
            if frame.parameter is not None:
                raise FrameError(number, f"a second parameter statement (the first is on line {parameter_line})")
            frame.parameter, parameter_line = words[1], number
        else:
            raise FrameError(number, f"unknown keyword '{words[0]}' (node, bar, parameter)")
    compressed = [b for b in frame.bars if b.n > 0]
    if not compressed:
        raise FrameError(0, "no bar is compressed (N > 0)")
    if frame.parameter is None:
        frame.parameter = compressed[0].name
    else:
        bar = frame.bar(frame.parameter)
        if bar is None:
            raise FrameError(parameter_line, f"unknown bar '{frame.parameter}'")
        if bar.n <= 0:
            raise FrameError(parameter_line, f"the parameter bar '{bar.name}' is not compressed")
    return frame


# --- the finite-element model ---------------------------------------------------------


def bar_geometry(frame, bar):
    a, b = frame.nodes[bar.start], frame.nodes[bar.end]
    dx, dy = b.x - a.x, b.y - a.y
    length = math.hypot(dx, dy)
    return length, np.array([dx, dy]) / length, np.array([-dy, dx]) / length


def element_matrices(h, ei, ea):
    """Stiffness and geometric stiffness (per unit compression) of one element
    on (a1, w1, r1, a2, w2, r2): axial, transverse and rotation at both ends."""
    bending = ei / h**3 * np.array([[12, 6 * h, -12, 6 * h], [6 * h, 4 * h * h, -6 * h, 2 * h * h],
                                    [-12, -6 * h, 12, -6 * h], [6 * h, 2 * h * h, -6 * h, 4 * h * h]])
    geometric = 1 / (30 * h) * np.array([[36, 3 * h, -36, 3 * h], [3 * h, 4 * h * h, -3 * h, -h * h],
                                         [-36, -3 * h, 36, -3 * h], [3 * h, -h * h, -3 * h, 4 * h * h]])
    transverse = [1, 2, 4, 5]
    k, g = np.zeros((6, 6)), np.zeros((6, 6))
    k[np.ix_(transverse, transverse)] = bending
    g[np.ix_(transverse, transverse)] = geometric
    if ea is not None:
        k[np.ix_([0, 3], [0, 3])] = ea / h * np.array([[1, -1], [-1, 1]])
    return k, g


def null_space_basis(constraints, size):
    """An orthonormal basis (size x k) of the vectors that satisfy every row of
    `constraints` (a list of (index array, coefficient array))."""
    if not constraints:
        return np.eye(size)
    matrix = np.zeros((len(constraints), size))
    for row, (indices, coefficients) in enumerate(constraints):
        np.add.at(matrix[row], indices, coefficients)
    return scipy.linalg.null_space(matrix, rcond=1e-10)


class Model:
    """K and K_G (per unit P) on the unknowns of the meshed frame."""

    def __init__(self, frame, elements):
        self.frame, self.elements = frame, elements
        names = list(frame.nodes)
        joint = {name: i for i, name in enumerate(names)}
        # Joint translations: the free ones, restricted to those that keep the
        # length of every inextensible bar.
        free = [(j, axis) for j, name in enumerate(names) for axis in (0, 1)
                if "xy"[axis] not in frame.nodes[name].held]
        column = {key: i for i, key in enumerate(free)}
        constraints = []
        for bar in frame.bars:
            if bar.ea is not None:
                continue
            _, c, _ = bar_geometry(frame, bar)
            indices, coefficients = [], []
            for node, sign in ((bar.start, -1.0), (bar.end, 1.0)):
                for axis in (0, 1):
                    if (joint[node], axis) in column:
                        indices.append(column[(joint[node], axis)])
                        coefficients.append(sign * c[axis])
            if indices:
                constraints.append((np.array(indices), np.array(coefficients)))
        basis = null_space_basis(constraints, len(free))
        self.translation = np.zeros((len(names), 2, basis.shape[1]))  # joint, axis -> unknowns
        for (j, axis), i in column.items():
            self.translation[j, axis] = basis[i]
        count = basis.shape[1]
        # Joint rotations that some bar holds rigidly; a rotation of its own for each hinged end.
        rigid = {name for bar in frame.bars for name in (bar.start, bar.end) if name not in bar.hinges}
        self.rotation = {}
        for name in names:
            if "r" not in frame.nodes[name].held and name in rigid:
                self.rotation[name] = count
                count += 1
        self.hinge_rotation = {}
        for index, bar in enumerate(frame.bars):
            for name in sorted(bar.hinges):
                self.hinge_rotation[(index, name)] = count
                count += 1
        self.joint = joint
        self.count = count
        self._assemble()

    def _assemble(self):
        t_rows, t_cols, t_vals = [], [], []  # T: bar-node dofs (a, w, r) -> unknowns
        k_parts, g_parts = [], []
        row0, count = 0, self.count
        for index, bar in enumerate(self.frame.bars):
            length, c, n = bar_geometry(self.frame, bar)
            ne = self.elements
            h = length / ne
            nodes = ne + 1
            # the joint ends
            for position, name in ((0, bar.start), (ne, bar.end)):
                base = row0 + 3 * position
                moves = self.translation[self.joint[name]]  # 2 x k
                for local, direction in ((0, c), (1, n)):
                    values = direction @ moves
                    nonzero = np.nonzero(np.abs(values) > 0)[0]
                    t_rows.extend([base + local] * len(nonzero))
                    t_cols.extend(nonzero.tolist())
                    t_vals.extend(values[nonzero].tolist())
                rotation = self.hinge_rotation.get((index, name), self.rotation.get(name))
                if rotation is not None:
                    t_rows.append(base + 2)
                    t_cols.append(rotation)
                    t_vals.append(1.0)
            # the nodes inside the bar: w and r, and a when the bar stretches
            locals_ = (0, 1, 2) if bar.ea is not None else (1, 2)
            for position in range(1, ne):
                for local in locals_:
                    t_rows.append(row0 + 3 * position + local)
                    t_cols.append(count)
                    t_vals.append(1.0)
                    count += 1
            # the bar's banded matrices on its 3 * nodes dofs
            k_e, g_e = element_matrices(h, bar.ei, bar.ea)
            starts = 3 * np.arange(ne)
            i_local, j_local = np.meshgrid(np.arange(6), np.arange(6), indexing="ij")
            rows = (starts[:, None, None] + i_local[None]).ravel()
            cols = (starts[:, None, None] + j_local[None]).ravel()
            size = 3 * nodes
            k_parts.append(scipy.sparse.coo_matrix((np.tile(k_e.ravel(), ne), (rows, cols)), shape=(size, size)))
            g_parts.append(scipy.sparse.coo_matrix((np.tile(bar.n * g_e.ravel(), ne), (rows, cols)),
                                                   shape=(size, size)))
            row0 += size
        self.count = count
        transform = scipy.sparse.csr_matrix((t_vals, (t_rows, t_cols)), shape=(row0, count))
        k_bars = scipy.sparse.block_diag(k_parts, format="csr")
        g_bars = scipy.sparse.block_diag(g_parts, format="csr")
        self.stiffness = (transform.T @ k_bars @ transform).tocsc()
        self.geometric = (transform.T @ g_bars @ transform).tocsc()
        # exact symmetry, whatever the rounding of the products
        self.stiffness = ((self.stiffness + self.stiffness.T) * 0.5).tocsc()
        self.geometric = ((self.geometric + self.geometric.T) * 0.5).tocsc()


# --- the eigenproblem -----------------------------------------------------------------


class Mechanism(Exception):
    pass


def load_factors_dense(model, p_max):
    """All load factors P in (0, p_max) (or the smallest one when p_max is None)."""
    k = model.stiffness.toarray()
    g = model.geometric.toarray()
    if k.shape[0] == 0:
        return []
    try:
        factor, _ = scipy.linalg.cho_factor(k, lower=True)
    except np.linalg.LinAlgError:
        raise Mechanism() from None
    if np.min(np.diag(factor) ** 2 / np.diag(k)) < PIVOT_TOLERANCE:
        raise Mechanism()
    # K_G q = mu K q with mu = 1/P: the largest mu are the smallest P.
    if p_max is None:
        mu = scipy.linalg.eigh(g, k, eigvals_only=True, subset_by_index=[k.shape[0] - 1, k.shape[0] - 1])
    else:
        mu = scipy.linalg.eigh(g, k, eigvals_only=True, subset_by_value=[1.0 / p_max, np.inf])
    return sorted(1.0 / m for m in mu if m > 0)


def negative_pivots(matrix):
    """Negative pivots of an LDL^T of a symmetric matrix (Sylvester's inertia), by
    a symmetric-mode LU with the diagonal as pivots."""
    lu = scipy.sparse.linalg.splu(matrix.tocsc(), permc_spec="MMD_AT_PLUS_A", diag_pivot_thresh=0.0,
                                  options={"SymmetricMode": True})
    return int(np.sum(lu.U.diagonal() < 0)), lu


def load_factors_sparse(model, p_max):
    k, g = model.stiffness, model.geometric
    n = k.shape[0]
    if n == 0:
        return []
    negatives, lu = negative_pivots(k)
    pivots = np.abs(lu.U.diagonal())
    if negatives or np.min(pivots / k.diagonal()[lu.perm_c]) < PIVOT_TOLERANCE:
        raise Mechanism()
    inverse = scipy.sparse.linalg.LinearOperator((n, n), matvec=lu.solve, dtype=float)
    if p_max is None:
        wanted = 1
    else:
        wanted, _ = negative_pivots(k - p_max * g)  # how many P lie below p_max
        if wanted == 0:
            return []
    if wanted >= n - 1:
        return load_factors_dense(model, p_max)
    mu = scipy.sparse.linalg.eigsh(g, k=wanted, M=k, Minv=inverse, which="LA", return_eigenvectors=False,
                                   ncv=min(n, max(2 * wanted + 1, 20)))
    values = sorted(1.0 / m for m in mu if m > 0)
    return values if p_max is None else [p for p in values if p < p_max]


# --- reporting ------------------------------------------------------------------------


def parameter_scale(frame):
    """x = scale * sqrt(P) for the parameter bar, and each compressed bar's nu per sqrt(P)."""
    scales = {}
    for bar in frame.bars:
        if bar.n > 0:
            length, _, _ = bar_geometry(frame, bar)
            scales[bar.name] = length * math.sqrt(bar.n / bar.ei)
    return scales[frame.parameter], scales


def group(values, tolerance=GROUP_TOLERANCE):
    groups = []
    for value in values:
        if groups and value - groups[-1][0] <= tolerance * abs(value):
            groups[-1].append(value)
        else:
            groups.append([value])
    return groups


def solve(frame, elements, to, method):
    model = Model(frame, elements)
    scale, scales = parameter_scale(frame)
    p_max = None if to is None else (to / scale) ** 2
    solver = load_factors_dense if method == "dense" else load_factors_sparse
    factors = solver(model, p_max)
    if p_max is None:
        factors = factors[:1]
    critical = []
    for same in group(factors):
        p = same[0]
        critical.append({"x": scale * math.sqrt(p), "P": p, "multiplicity": len(same),
                         "nu": {name: s * math.sqrt(p) for name, s in scales.items()}})
    first = {"x": critical[0]["x"], "P": critical[0]["P"]} if critical else None
    return {"parameter": frame.parameter, "elements_per_bar": elements, "unknowns": model.count,
            "critical_parameter": first, "critical": critical, "values": [scale * math.sqrt(p) for p in factors],
            "to": to, "method": method}


def main(argv=None):
    parser = argparse.ArgumentParser(description="Finite-element linear buckling of a .frame file.")
    parser.add_argument("file")
    parser.add_argument("--to", type=float, help="every critical value below x = TO (default: the first only)")
    parser.add_argument("--elements", type=int, default=DEFAULT_ELEMENTS, help="elements per bar (default 40)")
    parser.add_argument("--method", choices=("sparse", "dense"), default="sparse",
                        help="sparse: Lanczos on K_G q = (1/P) K q with a sparse LU of K, the count below --to "
                        "from the inertia of K - P K_G (default); dense: LAPACK's generalised eigh")
    arguments = parser.parse_args(argv)
    if arguments.elements < 1 or arguments.elements > 10000:
        parser.error("--elements must be 1 to 10000")
    if arguments.to is not None and not (math.isfinite(arguments.to) and arguments.to > 0):
        parser.error("--to must be a positive number")
    try:
        with open(arguments.file, "rb") as file:
            data = file.read(MAX_FILE_BYTES + 1)
    except OSError as error:
        print(f"{arguments.file}: {error.strerror}", file=sys.stderr)
        return 2
    try:
        frame = read_frame(data)
        result = solve(frame, arguments.elements, arguments.to, arguments.method)
    except FrameError as error:
        where = f"{arguments.file}:{error.line}" if error.line else arguments.file
        print(f"{where}: {error.message}", file=sys.stderr)
        return 2
    except Mechanism:
        print(f"{arguments.file}: the frame is a mechanism (its stiffness at P = 0 is singular)", file=sys.stderr)
        return 2
    result = {"file": arguments.file, **result}
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
