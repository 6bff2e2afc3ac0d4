// stabscan --certify on a typed function: its translation built into the
// certified engine's exact form (or refused with a position inside the text),
// then scanned over [-2, 3] within a small budget. Whatever the text, the
// build stays within its bounds of exact numbers, and the listing is sound in
// form: blocks in order inside the scanned interval, ends in order, a pole's
// order at least 1, the critical parameter a root, its one-number form
// around the root's block.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "certify/certified_scan.h"
#include "certify/claim_text.h"
#include "function/translate_function.h"

namespace {

using namespace stabcrit;
using certify::CertifiedBlock;

[[noreturn]] void fail(const std::string& what, const std::string& typed) {
  std::fprintf(stderr, "%s, for \"%s\"\n", what.c_str(), typed.c_str());
  std::abort();
}

void checkListing(const certify::CertifiedScan& scan, const std::string& typed) {
  double previous = scan.from;
  for (const CertifiedBlock& block : scan.blocks) {
    if (!(block.lo <= block.hi) || block.lo < previous || block.hi > scan.to) fail("a block out of order", typed);
    if (block.kind == CertifiedBlock::Kind::Pole && block.order < 1) fail("a pole of order below 1", typed);
    if (block.kind == CertifiedBlock::Kind::Unresolved && block.reason.empty()) fail("no reason", typed);
    previous = block.hi;
  }
  if (scan.critical) {
    const CertifiedBlock& root = scan.blocks[*scan.critical];
    if (root.kind != CertifiedBlock::Kind::Root) fail("a critical parameter that is no root", typed);
    const auto written = certify::valueWithError(root.lo, root.hi);
    const double value = std::strtod(written.value.c_str(), nullptr),
                 error = std::strtod(written.error.c_str(), nullptr);
    if (!(value - 2 * error <= root.lo && root.hi <= value + 2 * error)) fail("a value far from its root", typed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The program holds a function of at most 255 characters.
  if (size > 255) return 0;
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const std::string translated = function::translatedForm(typed);
  const certify::BuildResult built = certify::buildFunction(translated);
  if (built.problem) {
    if (built.problem->message.empty() || built.problem->position < 0 ||
        static_cast<std::size_t>(built.problem->position) > translated.size() + 1)
      fail("a problem at position " + std::to_string(built.problem->position), typed);
    return 0;
  }
  certify::ScanLimits limits;
  limits.work = 20'000;
  checkListing(certify::certifiedScan(*built.function, -2, 3, limits), typed);
  return 0;
}
