// The root of the window: the loading indicator while start-up runs, then the training screen or
// the start-up failure screen, with the toast host over all of them. The composition root tells it
// which outcome to show and hands the training screen its services.
#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include "common/scheduler.h"
#include "ui/frame/home_page.h"
#include "ui/frame/page_navigator.h"
#include "ui/frame/startup_failure.h"
#include "ui/widgets/toast_host.h"

namespace voxpile {

class AppFrame : public QWidget, public PageNavigator {
  Q_OBJECT

 public:
  static constexpr qint64 kStartupWarningMs = 10'000;

  explicit AppFrame(Scheduler& scheduler, QWidget* parent = nullptr);

  ToastHost& toasts() { return *toasts_; }
  // The page on show: the loading page, the HomePage or the StartupFailure.
  QWidget* currentPage() const { return pages_->currentWidget(); }
  HomePage* homePage() const { return home_; }
  StartupFailure* failurePage() const { return failure_; }

  // The warning toast "History database" with `text`, closing after 10 seconds.
  void showStartupWarning(const QString& text);

  // Builds the training screen over `services` out of sight, while the rest of the start-up
  // goes on; once only. Its services may still be loading: nothing on it reaches them before it
  // is shown.
  void prepareHome(HomeServices services);
  // The outcome of start-up, shown once: the training screen built before (with the start-up
  // `warning`, and the `settingsWarning` as a "Settings" toast, once it has been drawn), or the
  // failure screen with `error`, which drops a training screen built before.
  void showHome(const std::optional<QString>& warning,
                const std::optional<QString>& settingsWarning = std::nullopt);
  void showFailure(const QString& error);

  // Full pages over the start-up outcome (the crash report page); the last pushed is shown.
  void pushPage(QWidget* page) override;
  void popPage(QWidget* page) override;

 signals:
  // The failure screen's buttons; `screen` is the page that asked.
  void copyDiagnosticsRequested(QWidget* screen);
  void exportLogsRequested(QWidget* screen);
  // The training screen has been drawn for the first time.
  void trainingScreenShown();

 private:
  void showBase(QWidget* page);
  // Builds the next part of the training screen made out of sight.
  void buildNextHomePart();

  QStackedLayout* pages_;
  QPointer<HomePage> home_;
  QPointer<StartupFailure> failure_;
  // The page of the start-up outcome, and the pages pushed over it, oldest first.
  QPointer<QWidget> base_;
  QList<QPointer<QWidget>> pushed_;
  ToastHost* toasts_;
};

}  // namespace voxpile
