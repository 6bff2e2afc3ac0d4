#pragma once
// The certified scan of stabscan --certify: the function of the command line
// in the certified engine's fraction form, the scan over the typed interval,
// and its listing as text lines or JSON.
#include <memory>
#include <ostream>
#include <variant>

#include "certify/certified_scan.h"
#include "function_source.h"
#include "scan_options.h"

namespace stabcrit::stabscan {

// The function of a source as the certified engine takes it (the user's
// function and the matrix entries by their translation, the examples by
// their menu texts), or why it cannot be taken.
std::variant<std::unique_ptr<certify::StabilityFunction>, SourceProblem> certifiedFunction(
    const SourceDescription& source);

struct CertifiedReport {
  const ScanOptions& options;
  const SourceDescription& source;
  const certify::CertifiedScan& scan;
};

// "interval LO HI", then one line per block ("root LO HI", "pole LO HI order
// M sign-change|no-sign-change", "unresolved LO HI (why)"), then "critical LO
// HI" or "critical not proved: why". Every LO is printed below and every HI
// above the ball arithmetic's bound, in the fewest digits that read back as
// that double.
void writeCertifiedText(std::ostream& out, const CertifiedReport& report);
void writeCertifiedJson(std::ostream& out, const CertifiedReport& report);

}  // namespace stabcrit::stabscan
