// How the simulated callers spell letters: the standard phonetic alphabet, place names ("Japan"
// for J), or a mix of both.
#pragma once

#include <QtGlobal>

#include "settings/app_settings.h"

namespace voxpile {

enum class PhonicType { Standard, Location, Mixed };

// The stored index of a phonic type: 0 standard, 1 location, 2 mixed.
constexpr qint64 phonicTypeIndex(PhonicType type) { return static_cast<qint64>(type); }

// The phonic type stored as `index`; any index other than 0, 1 or 2 is Standard.
constexpr PhonicType phonicTypeFromIndex(qint64 index) {
  switch (index) {
    case 1:
      return PhonicType::Location;
    case 2:
      return PhonicType::Mixed;
    default:
      return PhonicType::Standard;
  }
}

// The phonic type stored in the settings; a stored index other than 0, 1 or 2 reads as Standard.
inline PhonicType phonicType(const AppSettings& settings) {
  return phonicTypeFromIndex(settings.phonicTypeIndex());
}
inline void setPhonicType(AppSettings& settings, PhonicType type) {
  settings.setPhonicTypeIndex(phonicTypeIndex(type));
}

}  // namespace voxpile
