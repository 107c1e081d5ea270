// The callsign rules: normalising is idempotent, and the WPX prefix is the first match of the
// pattern it stands in for.
#include <QRegularExpression>
#include <QString>

#include "callsign/callsign_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static const QRegularExpression kPrefix(QStringLiteral("(([0-9][A-Z])|([A-Z]{1,2}))[0-9]+"));
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  const QString normalized = voxpile::normalizeCallsign(text);
  FUZZ_CHECK(voxpile::normalizeCallsign(normalized) == normalized);

  for (const QString& callsign : {text, normalized}) {
    const QString prefix = voxpile::extractPrefix(callsign);
    FUZZ_CHECK(prefix == kPrefix.match(callsign).captured(0));
  }
  return 0;
}
