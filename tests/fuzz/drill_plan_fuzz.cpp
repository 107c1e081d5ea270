// The drill plan decoder: any text gives a plan or a RecordDecodeError, and a plan reads back from
// its own text as itself.
#include <QString>

#include "fuzz_check.h"
#include "training/drill_plan.h"
#include "training/record_decode_error.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  voxpile::DrillPlan decoded;
  try {
    decoded = voxpile::DrillPlan::decode(text);
  } catch (const voxpile::RecordDecodeError&) {
    return 0;
  }
  const QString encoded = decoded.encode();
  FUZZ_CHECK(voxpile::DrillPlan::decode(encoded) == decoded);
  FUZZ_CHECK(voxpile::DrillPlan::decode(encoded).encode() == encoded);
  for (const voxpile::DrilledConfusion& drilled : decoded.confusions()) {
    FUZZ_CHECK(drilled.rate() >= 0.0 && drilled.rate() <= 1.0);
  }
  return 0;
}
