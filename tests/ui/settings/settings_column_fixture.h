// The training screen as the operator sees it, at 1280 x 720: the QSO log, the settings column,
// the QSO entry, the rate with the run button, time and score, over a real session engine (real
// database, settings file, DXCC table and voice assets; every timer on a ManualScheduler), in the
// program's look. Diagnostics come from a scripted source, toasts are recorded.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <deque>
#include <functional>

#include "contest_run/contest_manager.h"
#include "contest_run/session_fixture.h"
#include "ui/frame/main_page.h"
#include "ui/settings/contest_settings.h"
#include "ui/settings/diagnostics_setting.h"
#include "ui/settings/main_settings.h"
#include "ui/settings/options_setting.h"
#include "ui/training/qso_operation_area.h"
#include "ui/training/qso_record_table.h"
#include "ui/training/qso_speed_area.h"
#include "ui/training/run_button.h"
#include "ui/training/time_and_score_area.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/themed_application.h"
#include "ui/widgets/widget_input.h"

namespace voxpile {

class SettingsScreen {
 public:
  SettingsScreen() : manager(s.data) {
    s.callsigns.callsigns() = {QStringLiteral("K1ABC"), QStringLiteral("W9XYZ"),
                               QStringLiteral("N2QQ"),  QStringLiteral("DL1ABC"),
                               QStringLiteral("JA1XX"), QStringLiteral("VK2AB")};
    QApplication::clipboard()->clear();
    page = new MainPage;
    build();
    QObject::connect(&manager, &ContestManager::contestRunIdStream, [this] { ++sessions_; });
    QObject::connect(&manager, &ContestManager::reviewStream, [this] { ++reviews_; });
    QObject::connect(&s.database(), &AppDatabase::tableChanged, [this](const QString& table) {
      if (table == QStringLiteral("event_log_table")) ++eventLogs_;
    });
    page->resize(1280, 720);
    page->show();
    page->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
  }
  // A stopped session writes its review and event log in the background; the database must
  // outlive those writes.
  ~SettingsScreen() {
    manager.stopContest();
    SessionServices::settle([&] { return reviews_ >= sessions_ && eventLogs_ >= sessions_; });
    delete page;
  }

  // Makes the column again, as a new screen would, over what is stored now.
  void rebuildColumn() {
    column = newColumn();
    page->setAreaContent(MainPageArea::Settings, column);
    settle();
  }

  detail::ContestSettings& contestCard() { return column->contestSettings(); }
  detail::StationSettings& stationCard() { return column->stationSettings(); }
  OptionsSetting& options() { return column->optionsSetting(); }
  DiagnosticsSetting& diagnostics() { return column->diagnosticsSetting(); }
  FormattedLineEdit& callsign() { return stationCard().callsignField(); }
  // The station exchange inputs by their labels, in order.
  QStringList exchangeLabels() {
    QStringList labels;
    for (auto* input : stationCard().exchangeInputs()) labels.append(input->field().label());
    return labels;
  }
  detail::StationExchangeFieldInput* exchangeInput(const QString& label) {
    for (auto* input : stationCard().exchangeInputs()) {
      if (input->field().label() == label) return input;
    }
    return nullptr;
  }

  void pressRun() {
    QTest::mouseClick(&speed->runButton(), Qt::LeftButton);
    settle([&] { return manager.isContestRunning(); });
    settle();
  }
  void pressStop() {
    QTest::mouseClick(&speed->runButton(), Qt::LeftButton);
    settle([&] { return !manager.isContestRunning(); });
    settle();
  }

  static bool settle(const std::function<bool()>& done, int limitMs = 10000) {
    return SessionServices::settle(done, limitMs);
  }
  static void settle() {
    settle([] { return true; });
  }

  // What the scripted diagnostics give: the summary text; export answers from the queue (a path,
  // none for a cancelled dialog, or an error message to throw).
  struct ExportAnswer {
    std::optional<QString> file;
    QString error;
  };
  QString summaryText = QStringLiteral("Voxpile diagnostic summary\ngenerated=now\n");
  std::deque<ExportAnswer> exportAnswers;
  int exportCalls = 0;

  const ThemedApplication themed;
  SessionServices s;
  ContestManager manager;
  MainPage* page = nullptr;
  MainSettings* column = nullptr;
  QsoSpeedArea* speed = nullptr;
  QsoOperationArea* operation = nullptr;
  // Toasts shown, as "<kind>: <title> (<ms>)".
  QStringList toasts;

 private:
  MainSettings* newColumn() {
    DiagnosticsSource source;
    source.summary = [this]() -> QCoro::Task<QString> { co_return QString(summaryText); };
    source.exportArchive = [this]() -> QCoro::Task<std::optional<QString>> {
      ++exportCalls;
      if (exportAnswers.empty()) throw std::runtime_error("no export answer scripted");
      const ExportAnswer answer = exportAnswers.front();
      exportAnswers.pop_front();
      if (!answer.error.isEmpty()) throw std::runtime_error(answer.error.toStdString());
      co_return answer.file;
    };
    ShowToast showToast = [this](ToastKind kind, const QString& title, qint64 ms) {
      const char* names[] = {"success", "warning", "error"};
      toasts.append(
          QStringLiteral("%1: %2 (%3)").arg(QLatin1String(names[int(kind)]), title).arg(ms));
    };
    return new MainSettings(s.settings, s.store(), manager, s.dxcc, source, showToast);
  }

  void build() {
    page->setAreaContent(MainPageArea::QsoLog, new QsoRecordTable(s.database(), manager));
    operation = new QsoOperationArea(s.input, manager, s.settings);
    page->setAreaContent(MainPageArea::QsoOperation, operation);
    speed = new QsoSpeedArea(manager, s.settings, s.dxcc, [this](const QString& title, qint64 ms) {
      toasts.append(QStringLiteral("error: %1 (%2)").arg(title).arg(ms));
    });
    page->setAreaContent(MainPageArea::QsoSpeed, speed);
    page->setAreaContent(MainPageArea::TimeAndScore, new TimeAndScoreArea(manager));
    column = newColumn();
    page->setAreaContent(MainPageArea::Settings, column);
  }

  int sessions_ = 0;
  int reviews_ = 0;
  int eventLogs_ = 0;
};

}  // namespace voxpile
