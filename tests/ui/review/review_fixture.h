// The review screens over the real session services: a real SQLite log, settings, the DXCC table
// and the session owner, with a save dialog that answers from the test.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "contest_run/contest_manager.h"
#include "contest_run/session_fixture.h"
#include "training/session_history.h"
#include "ui/review/export_menu.h"
#include "ui/review/session_log_exporter.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"
#include "ui/review/training_review_cubit.h"

namespace voxpile {

class ReviewFixture {
 public:
  ReviewFixture()
      : manager(s.data),
        exporter(s.database(), s.dxcc, s.settings, s.scheduler,
                 [this](SaveFileRequest request) -> QCoro::Task<std::optional<QString>> {
                   asked.append(request);
                   // A copy: g++ 12 moves a member named in co_return.
                   const std::optional<QString> chosen = answer;
                   co_return chosen;
                 }) {
    theme::loadFonts();
    qApp->setStyleSheet(theme::styleSheet());
    qApp->setPalette(theme::palette());
    qApp->setFont(theme::font(theme::TextStyle::BodyMedium));
    QObject::connect(&exporter, &SessionLogExporter::exportFinished,
                     [this](const LogExportResult& result) { results.append(result); });
  }
  ~ReviewFixture() {
    qApp->setStyleSheet(oldStyleSheet_);
    qApp->setPalette(oldPalette_);
    qApp->setFont(oldFont_);
  }

  // A review of run `runId` with these counts, started at 12:00 UTC and lasting 15 minutes.
  static TrainingRunReview review(const QString& runId, qint64 qsoCount, qint64 correctCount,
                                  qint64 duplicateCount = 0,
                                  const QString& endReason = QStringLiteral("stopped"),
                                  qint64 questionSeed = 12345) {
    const QDateTime start(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    return TrainingRunReview(
        {.metadata = TrainingRunMetadata({.runId = runId,
                                          .contestId = QStringLiteral("CQ-WPX"),
                                          .contestName = QStringLiteral("CQ WPX"),
                                          .modeId = QStringLiteral("run"),
                                          .difficultyId = QStringLiteral("advanced"),
                                          .questionSeed = questionSeed,
                                          .audioSeed = 678,
                                          .appVersion = {},
                                          .startedAt = start}),
         .endedAt = start.addSecs(900),
         .qsoCount = qsoCount,
         .correctCount = correctCount,
         .callsignErrors = qsoCount - correctCount,
         .exchangeErrors = 1,
         .score = 321,
         .duplicateCount = duplicateCount,
         .endReason = endReason});
  }

  // Logs a contact of `runId` as the session would.
  void log(const QString& runId, qint64 seconds, const QString& call, const QString& callCorrect,
           const QString& exchange, const QString& exchangeCorrect) {
    QsoTableData row;
    row.runId = runId;
    row.utcInSeconds = seconds;
    row.stationCallsign = QStringLiteral("W1AW");
    row.callsign = call;
    row.callsignCorrect = callCorrect;
    row.exchange = exchange;
    row.exchangeCorrect = exchangeCorrect;
    ASSERT_TRUE(waitOrThrow(s.database().insertQso(row)).has_value());
  }

  bool settle(const std::function<bool()>& done) { return SessionServices::settle(done); }

  // Where the save dialog "chose" to write.
  QString pathIn(const QString& name) const { return dir.filePath(name); }

  static QString read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }

  // The texts of a menu's entries, and those the export menu should show: one a format.
  static QStringList entriesOf(const QMenu& menu) {
    QStringList texts;
    for (const QAction* entry : menu.actions()) texts.append(entry->text());
    return texts;
  }
  static QStringList exportMenuLabels() {
    QStringList labels;
    for (const LogFormat& format : logFormats()) labels.append(format.menuLabel.toString());
    // Below a separator, the whole session for verification.
    labels.append(QString());
    labels.append(kExportSessionLabel.toString());
    return labels;
  }

  // Saves `widget` as a PNG under $VOXPILE_SCREENSHOT_DIR, when that is set.
  static void screenshot(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VOXPILE_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name));
  }

  // The application's look before the fixture gave it the program's theme.
  QString oldStyleSheet_ = qApp->styleSheet();
  QPalette oldPalette_ = QApplication::palette();
  QFont oldFont_ = QApplication::font();

  SessionServices s;
  ContestManager manager;
  SessionLogExporter exporter;
  QTemporaryDir dir;
  // What the save dialog answers: none for Cancel.
  std::optional<QString> answer;
  QList<SaveFileRequest> asked;
  QList<LogExportResult> results;
};

}  // namespace voxpile
