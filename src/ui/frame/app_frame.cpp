/*
 * Keeps the loading page, the start-up outcome and any pushed pages in one stacked layout, with
 * the toast host raised above them after each page change. `base_` remembers the page of the
 * outcome even while pushed pages cover it, so popPage() can return to it. Start-up calls
 * prepareHome() first and then showHome() or showFailure(); showHome() does nothing without a
 * prepared page.
 */
#include "ui/frame/app_frame.h"

#include <QTimer>
#include <QVBoxLayout>

#include "ui/frame/home_page.h"
#include "ui/frame/main_page.h"
#include "ui/frame/startup_failure.h"
#include "ui/widgets/loading_indicator.h"

namespace voxpile {

AppFrame::AppFrame(Scheduler& scheduler, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appFrame"));
  setAttribute(Qt::WA_StyledBackground);
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);

  auto* loading = new QWidget(this);
  loading->setObjectName(QStringLiteral("page"));
  loading->setAttribute(Qt::WA_StyledBackground);
  auto* center = new QVBoxLayout(loading);
  center->addWidget(new LoadingIndicator(loading), 0, Qt::AlignCenter);
  // The first widget added to an empty stacked layout becomes the current one, so the loading page
  // is on show without a further call.
  pages_->addWidget(loading);
  base_ = loading;

  toasts_ = new ToastHost(*this, scheduler);
}

void AppFrame::prepareHome(HomeServices services) {
  if (home_) return;
  home_ = new HomePage(
      std::move(services),
      [toasts = QPointer<ToastHost>(toasts_)](ToastKind kind, const QString& title,
                                              qint64 durationMs) {
        // The QPointer turns null once the host is destroyed, so a late call shows nothing instead
        // of following a dangling pointer.
        if (toasts) toasts->show(kind, title, std::nullopt, durationMs);
      },
      [this](const QString& title, qint64 durationMs) {
        toasts_->show(ToastKind::Error, title, std::nullopt, durationMs);
      },
      this, HomePage::Build::PartByPart);
  // In the stack but not on show: built, not drawn.
  pages_->addWidget(home_);
  // Its parts are built one per turn of the event loop, so that what else the start-up waits for
  // (the database's replies) is served in between.
  QTimer::singleShot(0, this, &AppFrame::buildNextHomePart);
}

// The chain ends by itself when no part is left, when finishBuilding() has built the rest, or when
// showFailure() has deleted the page and `home_` is null.
void AppFrame::buildNextHomePart() {
  if (home_ && home_->buildNextPart()) QTimer::singleShot(0, this, &AppFrame::buildNextHomePart);
}

void AppFrame::showHome(const std::optional<QString>& warning,
                        const std::optional<QString>& settingsWarning) {
  // Without a prepared page, or when it is already the outcome, the call is ignored, so the
  // connection below is made only once.
  if (!home_ || base_ == home_) return;
  home_->finishBuilding();
  // The warning waits until the training screen has been drawn, so it shows over it.
  connect(home_->mainPage(), &MainPage::firstFrameDrawn, this, [this, warning, settingsWarning] {
    if (warning) showStartupWarning(*warning);
    if (settingsWarning) {
      toasts_->show(ToastKind::Warning, QStringLiteral("Settings"), *settingsWarning,
                    kStartupWarningMs);
    }
    emit trainingScreenShown();
  });
  // Comes after the connection above, because the main page reports its first frame only once.
  showBase(home_);
  toasts_->raise();
}

void AppFrame::showFailure(const QString& error) {
  if (failure_) return;
  // A training screen still out of sight is deleted at once, which also clears `home_`. One that
  // is already the outcome stays in the stack behind the failure screen.
  if (home_ && base_ != home_) {
    pages_->removeWidget(home_);
    delete home_.data();
  }
  failure_ = new StartupFailure(error, this);
  connect(failure_, &StartupFailure::copyDiagnosticsRequested, this,
          [this] { emit copyDiagnosticsRequested(failure_); });
  connect(failure_, &StartupFailure::exportLogsRequested, this,
          [this] { emit exportLogsRequested(failure_); });
  pages_->addWidget(failure_);
  showBase(failure_);
  toasts_->raise();
}

void AppFrame::showBase(QWidget* page) {
  base_ = page;
  // A page pushed over the outcome stays on top until it is popped.
  if (pushed_.isEmpty()) pages_->setCurrentWidget(page);
}

void AppFrame::pushPage(QWidget* page) {
  pushed_.append(page);
  pages_->addWidget(page);
  pages_->setCurrentWidget(page);
  toasts_->raise();
}

void AppFrame::popPage(QWidget* page) {
  // The page need not be the last one pushed: with A and B pushed, popping A leaves B on show, and
  // popping B then returns to `base_`. Entries whose page has been destroyed go too, so the last
  // entry left is a live page.
  pushed_.removeIf([page](const QPointer<QWidget>& p) { return p.isNull() || p.data() == page; });
  pages_->removeWidget(page);
  page->hide();
  // Deferred, because the request may come from one of the page's own signals, and the page must
  // outlive that call.
  page->deleteLater();
  QWidget* top = pushed_.isEmpty() ? base_.data() : pushed_.last().data();
  if (top != nullptr) pages_->setCurrentWidget(top);
  toasts_->raise();
}

void AppFrame::showStartupWarning(const QString& text) {
  toasts_->show(ToastKind::Warning, QStringLiteral("History database"), text, kStartupWarningMs);
}

}  // namespace voxpile
