// Helpers for tests of the answer sources: the committed callsign pool, and a source's answers
// until it runs out.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QStringList>

#include "training/answer_source.h"
#include "training/answer_source_exhausted.h"

namespace voxpile {

// The lines of the committed callsign pool; empty when it cannot be read.
inline QStringList committedCallsignPool() {
  QFile file(QStringLiteral(VOXPILE_SOURCE_DIR "/assets/callsign/callsigns.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The answers of `source` until it is used up (which must be for the pool's being used up) or
// `limit` have been served.
inline QList<ContestAnswer> answersUntilExhausted(AnswerSource& source, int limit) {
  QList<ContestAnswer> answers;
  while (answers.size() < limit) {
    try {
      answers.append(source.generateAnswer());
    } catch (const AnswerSourceExhausted& e) {
      EXPECT_EQ(e.reason(), QStringLiteral("callsign_pool_exhausted"));
      break;
    }
  }
  return answers;
}

}  // namespace voxpile
