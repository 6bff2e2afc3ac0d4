#include "help_text.h"

namespace stabcrit::stabscan {

std::string_view helpText() {
  return R"(Usage: stabscan (--example N | --function TEXT | --file NAME.DAT) [options]

Samples a stability function over an interval exactly as stabcrit does and
lists every sign change as its results screen brackets it.

The function:
  --example N       built-in example N (1 to 5), by the program's own evaluation
  --function TEXT   a function in the program's notation, e.g. "F1(x)*F2(x)-1";
                    F1..F4, H1, H2, U1..U3, SIN, COS, TAN, SQR, ... as on the
                    help page; computed by the work program's fnu, as kestrol
                    writes it to data.
  --file NAME.DAT   the first line (CP866, up to the CR or LF) of a function file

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
  --json            the parameters, brackets, verdicts, roots and flags as JSON
                    on stdout instead of the lines above
  --csv FILE        every sample as "index,x,f"
  --png FILE        the results screen as stabcrit draws it, 640 x 480
  --help, --version

Exit status: 0 success (also when there is no sign change), 1 an output (a
file or stdout) could not be written, 2 a wrong command line, function or
interval (more than 10000000 samples, a step of 0 or one too small to advance
x, no sample at all). A FILE that is not a regular file (a FIFO, a device,
/dev/stdout) is written straight into; a regular one is replaced whole.
See stabscan(1) for the rules in full.
)";
}

}  // namespace stabcrit::stabscan
