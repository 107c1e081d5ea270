// The panels of the training screen in one window over a real session engine: the real database,
// settings, DXCC table, voice assets and session owner, with every timer on a ManualScheduler. The
// window has the program's look.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "contest_run/contest_manager.h"
#include "contest_run/contest_running_manager.h"
#include "contest_run/contest_timer.h"
#include "contest_run/session_fixture.h"
#include "support/key_input.h"
#include "training/band_conditions.h"
#include "ui/training/qso_operation_area.h"
#include "ui/training/qso_record_model.h"
#include "ui/training/qso_record_table.h"
#include "ui/training/qso_speed_area.h"
#include "ui/training/score_area.h"
#include "ui/training/time_and_score_area.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/widgets/themed_application.h"

namespace voxpile {

class TrainingScreen {
 public:
  TrainingScreen() : manager(s.data), keys(window) {
    s.callsigns.callsigns() = {QStringLiteral("K1ABC"), QStringLiteral("W9XYZ"),
                               QStringLiteral("N2QQ"),  QStringLiteral("DL1ABC"),
                               QStringLiteral("JA1XX"), QStringLiteral("VK2AB"),
                               QStringLiteral("G4ZZZ"), QStringLiteral("PY2YY")};
    s.settings.setContestDuration(10);
    // Plain sound: the tests compare what was heard with the clips as loaded.
    BandConditions::allOff().save(s.settings);
    table = new QsoRecordTable(s.database(), manager);
    operation = new QsoOperationArea(s.input, manager, s.settings);
    speed = new QsoSpeedArea(manager, s.settings, s.dxcc,
                             [this](const QString& title, qint64) { toasts.append(title); });
    timeAndScore = new TimeAndScoreArea(manager);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(table, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(operation, 1);
    bottom->addWidget(speed);
    bottom->addWidget(timeAndScore);
    column->addLayout(bottom);
    QObject::connect(&manager, &ContestManager::contestRunIdStream, [this] { ++sessions_; });
    QObject::connect(&manager, &ContestManager::reviewStream, [this] { ++reviews_; });
    QObject::connect(&s.database(), &AppDatabase::tableChanged, [this](const QString& table) {
      if (table == QStringLiteral("event_log_table")) ++eventLogs_;
    });
    window.resize(1200, 760);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Every stopped session writes its review and its event log in the background; the database
  // must outlive those writes.
  ~TrainingScreen() {
    manager.stopContest();
    settle([&] { return reviews_ >= sessions_ && eventLogs_ >= sessions_; });
  }

  FormattedLineEdit& call() { return operation->callField(); }
  FormattedLineEdit& rst() { return operation->rstField(); }
  FormattedLineEdit& exchange() { return operation->exchangeField(); }
  RunBtn& runButton() { return speed->runButton(); }
  QString rate() { return speed->recordSpeed().rateText(); }
  QString time() { return timeAndScore->timeArea().text(); }
  QString score(ScoreArea::Row row, ScoreArea::Column column) {
    return timeAndScore->scoreArea().cellText(row, column);
  }

  // Runs the event loop (real time: asset reads and the database work on other threads; no
  // virtual time passes) until `done` holds; false after `limitMs`.
  static bool settle(const std::function<bool()>& done, int limitMs = 10000) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ManualScheduler::drainEvents();
    return true;
  }
  // Lets what is queued now be delivered.
  static void settle() { settle([] { return true; }); }
  // Plays on in virtual time, letting asset reads and the database answer at every step, until
  // `done` holds; false after ten virtual minutes.
  bool playUntil(const std::function<bool()>& done) {
    for (int step = 0; step < 6000; ++step) {
      if (settle(done, 20)) return true;
      s.scheduler.advance(100);
    }
    return done();
  }

  // Runs the session clock on to `seconds` of session time.
  void tickTo(qint64 seconds) {
    while (manager.contestTimer().elapsedSeconds() < seconds) s.scheduler.advance(100);
  }

  void pressRun() {
    QTest::mouseClick(&runButton(), Qt::LeftButton);
    settle([&] { return runButton().text() == QStringLiteral("STOP"); });
  }
  void pressStop() {
    QTest::mouseClick(&runButton(), Qt::LeftButton);
    settle([&] { return runButton().text() == QStringLiteral("RUN"); });
  }

  // The station calling now: its callsign and the exchange it will send.
  std::pair<QString, QString> caller() {
    const auto machine = manager.contestRunningManager()->stateMachine();
    const auto& state = machine->currentState();
    return {state->call, state->exchange};
  }

  // Works the calling station as an operator would: types `call` into Call, Enter (the report
  // plays, then the station's exchange), types `exchange`, Enter; waits until the contact is
  // logged (the log grows).
  bool work(const QString& call, const QString& exchange) {
    const int rows = table->model().rowCount();
    this->call().setFocus();
    keys.type(call);
    keys.tap(Qt::Key_Return);
    if (!playUntil([&] { return this->rst().text() == QStringLiteral("59"); })) return false;
    keys.type(exchange);
    keys.tap(Qt::Key_Return);
    return playUntil([&] { return table->model().rowCount() > rows; });
  }

  const ThemedApplication themed;
  SessionServices s;
  ContestManager manager;
  QWidget window;
  KeyInput keys;
  QsoRecordTable* table = nullptr;
  QsoOperationArea* operation = nullptr;
  QsoSpeedArea* speed = nullptr;
  TimeAndScoreArea* timeAndScore = nullptr;
  QStringList toasts;

 private:
  int sessions_ = 0;
  int reviews_ = 0;
  int eventLogs_ = 0;
};

}  // namespace voxpile
