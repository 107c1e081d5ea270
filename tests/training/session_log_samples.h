// A small session, its review and its log for the export tests, and reading a text back as lines.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include "contest_type/contest_registry.h"
#include "training/log_export.h"
#include "training/training_run_review.h"

namespace voxpile::logtest {

inline QDateTime utc(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// A CQ WPX session of W1AW that started at 12:00:00.4 UTC with two contacts.
inline SessionLog wpxLog() {
  SessionLog log;
  log.contestId = QStringLiteral("CQ-WPX");
  log.contestName = QStringLiteral("CQ WPX");
  log.stationCallsign = QStringLiteral("W1AW");
  log.startedAt = utc("2024-05-01T12:00:00.400Z");
  log.claimedScore = 6;
  log.runId = QStringLiteral("6f1c2a9e-3b7d-4c1e-9a55-0d2b8e7f4a10");
  log.questionSeed = 12345;
  log.entries = {
      {.elapsedSeconds = 75, .call = QStringLiteral("K2XX"), .exchangeSent = QStringLiteral("001"),
       .exchangeReceived = QStringLiteral("015")},
      {.elapsedSeconds = 3659, .call = QStringLiteral("DL1ABC"),
       .exchangeSent = QStringLiteral("002"), .exchangeReceived = QStringLiteral("7")},
  };
  return log;
}

// The review of run `runId`, a session of `contestId` from 12:00 to 12:30 UTC on 1 May 2024.
inline TrainingRunReview review(const QString& runId, const QString& contestId) {
  return TrainingRunReview(
      {.metadata = TrainingRunMetadata({.runId = runId,
                                        .contestId = contestId,
                                        .contestName = ContestRegistry::byId(contestId).name(),
                                        .modeId = QStringLiteral("run"),
                                        .difficultyId = QStringLiteral("standard"),
                                        .questionSeed = 9,
                                        .audioSeed = 9,
                                        .appVersion = {},
                                        .startedAt = utc("2024-05-01T12:00:00.000Z")}),
       .endedAt = utc("2024-05-01T12:30:00.000Z"),
       .score = 42,
       .endReason = QStringLiteral("stopped")});
}

// The lines of a text whose every line ends in CR LF; a bare LF or CR fails the test.
inline QStringList crlfLines(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
  EXPECT_EQ(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

}  // namespace voxpile::logtest
