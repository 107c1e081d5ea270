// The training event decoder: any text gives an event or a RecordDecodeError, and an event reads
// back from its own text (and from its JSON object) as itself: the event decoded from the input,
// and one made from the input's raw bytes (any number, texts of any UTF-16 code units).
#include <QString>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "training/record_decode_error.h"
#include "training/training_run_event.h"

namespace {

using voxpile::TrainingRunEvent;

void checkRoundTrip(const TrainingRunEvent& event) {
  const QString encoded = event.encode();
  const TrainingRunEvent again = TrainingRunEvent::decode(encoded);
  FUZZ_CHECK(again == event);
  FUZZ_CHECK(again.encode() == encoded);
  FUZZ_CHECK(TrainingRunEvent::fromJson(event.toJson()) == event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  voxpile::fuzz::RawInput raw(data, size);
  TrainingRunEvent::Fields fields;
  fields.elapsedMs = raw.number();
  QStringList texts = raw.texts(4);
  fields.type = texts.takeFirst();
  fields.callsign = texts.takeFirst();
  fields.exchange = texts.takeFirst();
  fields.modeId = texts.takeFirst();
  fields.pileupCallsigns = texts;
  checkRoundTrip(TrainingRunEvent(fields));

  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TrainingRunEvent decoded;
  try {
    decoded = TrainingRunEvent::decode(text);
  } catch (const voxpile::RecordDecodeError&) {
    return 0;
  }
  checkRoundTrip(decoded);
  return 0;
}
