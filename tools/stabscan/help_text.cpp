/*
 * Holds the whole command-line summary as one constant text and hands out a view of it, with
 * nothing assembled or looked up at run time. main asks for it when parsing the arguments yields
 * ShowHelp, and streams it unchanged to standard output before any function, matrix or frame is
 * read. A wrong command line does not print it: usageError writes a short pointer to --help on
 * standard error instead. The text is also a contract with users, since it states the defaults,
 * limits, output line formats and exit statuses that the rest of the program has to keep.
 */
#include "help_text.h"

namespace stabcrit::stabscan {

// The view points into a string literal, which lives as long as the program, so callers may keep
// it and have nothing to free. Its length is found by scanning for the terminating NUL, so a NUL
// put inside the text would cut the help short there. size() counts bytes, not characters: in
// UTF-8 the "±" of the critical line takes two bytes and each Cyrillic letter of the quoted menu
// entry takes two, so it cannot serve to measure the width of a line.
std::string_view helpText() {
  // The delimiter "help" is needed because the text itself contains a parenthesis followed by a
  // quote, as at the end of "(x-2.001)*(x-2.004)"; a plain raw string would end there. No line may
  // therefore contain the closing sequence with that delimiter. Quotes, line breaks and leading
  // spaces are printed exactly as they stand, so the column layout is made here by hand. The text
  // starts right after the opening parenthesis, which avoids a blank first line, and its last line
  // break is the one that ends the output, as main adds none.
  return R"help(Usage: stabscan (--example N | --function TEXT | --file NAME.DAT
                 | --matrix TEXT | --matrix-file FILE) [options]
  or:  stabscan --frame FILE [FILE...] [--to X] [--count X] [--json]
                [--png FILE] [--save-function FILE.DAT] [--write-matrix FILE]

Samples a stability function over an interval exactly as stabcrit does and
lists every sign change as its results screen brackets it; with --certify,
proves every root and pole of the interval instead.

The function:
  --example N       built-in example N (1 to 5), by the program's own evaluation
  --function TEXT   a function in the program's notation, e.g. "F1(x)*F2(x)-1";
                    F1..F4, H1, H2, U1..U3, SIN, COS, TAN, SQR, ... as on the
                    help page; computed by the work program's fnu, as kestrol
                    writes it to data.
  --file NAME.DAT   the first line (CP866, up to the CR or LF) of a function file
  --matrix TEXT     the determinant of a stability matrix of up to 16 x 16
                    entries in the same notation: rows by ';', entries by ','
                    outside parentheses, e.g. example 2 as
                    "F2(x), F4(x)/6; F4(x)/6, H2(x)/18+H1(sqr(1/2.5)*x)/54"
  --matrix-file FILE  the same, one row a line

The interval (decimal numbers, negative ones too, rounded to single precision
as the program's fields give them):
  --from A          first x (default 0)
  --to B            last x (default 6.28)
  --step S          step (default 0.01); not 0; negative runs from A down to B

Output:
  (default)         one line per bracket: "bracket", the sample index and the
                    two "##.###" texts of its label; "no sign change ..." when
                    there is none
  --refine          classify each bracket as root, pole or jump by shrinking it
                    in double precision and refine each root to 1e-12 (TOMS 748);
                    flag a root within one step of a pole ("near-pole") and list
                    possible double roots as "minimum" lines
  --certify         the certified scan: the function exactly as written (2.5
                    is 5/2) in ball arithmetic, no samples; lines in order of x:
                      root LO HI        exactly one simple root in [LO, HI]
                      pole LO HI order M sign-change|no-sign-change
                      unresolved LO HI  (why)  not decided, may hold roots
                    every stretch not listed is proved free of roots; then
                    "critical LO HI  x = V ± E", the first root when all
                    before it is proved, also as one number and its error
                    bound, or "critical not proved: why". --step is not used
                    (a warning says so); --from must lie below --to. E.g.
                    the close pair:
                    stabscan --function "(x-2.001)*(x-2.004)" --from 1 --to 3 --certify
  --critical        with --certify: stop at the block that decides the
                    critical parameter; the rest is listed as "unscanned LO
                    HI", and the status is 0 when the parameter is proved
  --work N          with --certify: the budget of the scan, N node evaluations
                    (default 10000000, one to two seconds on a current PC; an
                    n x n determinant counts n^3); a stretch not decided
                    within it is unresolved
  --json            the parameters, brackets, verdicts, roots and flags as JSON
                    on stdout instead of the lines above (with --certify: the
                    blocks as "certified", "unscanned", "critical_proved",
                    "critical" with its "value" and "error", and "decided")
  --csv FILE        every sample as "index,x,f"
  --png FILE        the results screen as stabcrit draws it, 640 x 480
  --help, --version

A plane frame, proved (see stabscan(1) for the frame file's statements):
  --frame FILE ...  each frame file in turn to its critical parameter by the
                    Wittrick-Williams count in ball arithmetic, no value
                    missed: "critical LO HI multiplicity K" (hi - lo <= 1e-12
                    lo), P*L^2/EI of the parameter bar and the mode (joint
                    displacements and rotations, or the bars that buckle on
                    their own between joints that stay put)
  --to X            every critical value below X, not the first alone
  --count X         J(X), the number of critical values below X
  --json            one JSON object a line, one line per frame
  --png FILE        the frame and its first mode (one frame only)
  --save-function FILE.DAT
                    the stability equation det K as a function file for
                    stabcrit's "ЧИТАТЬ ИЗ ФАЙЛА" (one frame only); refused
                    where det K would mislead: a bar in tension, no unknowns,
                    a multiple value, a bar's own buckling, a line over 255
  --write-matrix FILE
                    the stability matrix for --matrix-file (one frame only)

Exit status: 0 success (also when there is no sign change; with --certify,
every block decided; with --critical, the critical parameter proved), 1 an
output (a file or stdout) could not be written, or refused (--save-function), 2
a wrong command line, function, matrix, frame or interval (more than 10000000
samples, a step of 0 or one too small to advance x, no sample at all), 3
--certify left a block unresolved, or a frame's value or count is not proved. A
FILE that is not a regular file (a FIFO, a device, /dev/stdout) is written
straight into: a FIFO only when it has a reader, a device only when named by
its own path under /dev, through no link. A regular one is replaced whole, and
a link to one is replaced itself, never written through. A --file that is not
a regular file is refused without waiting on it.

Environment: STABCRIT_DATA_DIR=DIR, an absolute directory, is searched for
bucl2.bas first (a relative one is passed over). stabscan starts no other
program, so STABCRIT_PROGRAM_DIR, COMSPEC and PATH play no part.
See stabscan(1) for the rules in full.
)help";
}

}  // namespace stabcrit::stabscan
