// A spoken contact as text, for comparisons whose failures should say what was understood.
#pragma once

#include <QString>

#include "audio/speech_words.h"

namespace voxpile::testing {

inline QString describe(const SpokenContact& c) {
  return QStringLiteral("intent %1, call \"%2\", exchange \"%3\", own %4")
      .arg(static_cast<int>(c.intent))
      .arg(c.callsign, c.exchange)
      .arg(c.ownCallsign);
}

}  // namespace voxpile::testing
