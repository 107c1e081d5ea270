// Readable ScoreData in test failure messages.
#pragma once

#include <ostream>

#include "contest_type/score_helpers.h"

namespace voxpile {

inline void PrintTo(const ScoreData& data, std::ostream* os) {
  *os << data.toString().toStdString();
}

}  // namespace voxpile
