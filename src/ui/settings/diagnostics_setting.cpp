/*
 * Stores the verbose logging switch and runs the two hand-over buttons, each of which starts a
 * coroutine that asks the diagnostics source for its result. Both coroutines may resume after the
 * card was hidden or destroyed, so they keep what they need in locals and touch no member after
 * the await. Copying lets a failure pass out to whoever runs the task, while exporting catches and
 * logs it.
 */
#include "ui/settings/diagnostics_setting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

// The pointer turns null once the card is destroyed; isVisible() is also false when a parent is
// hidden.
bool stillShown(const QPointer<QWidget>& card) { return card && card->isVisible(); }

}  // namespace

DiagnosticsSetting::DiagnosticsSetting(AppSettings& settings, DiagnosticsSource source,
                                       ShowToast showToast, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      source_(std::move(source)),
      showToast_(std::move(showToast)),
      verbose_(new SwitchRow(QStringLiteral("Verbose logging"),
                             QStringLiteral("Record debug details for troubleshooting"), this)),
      copy_(new QPushButton(settingIcon(SettingIcon::Copy, theme::kPrimary),
                            QStringLiteral("Copy diagnostics"), this)),
      export_(new QPushButton(settingIcon(SettingIcon::Archive, theme::kPrimary),
                              QStringLiteral("Export logs"), this)) {
  setObjectName(QStringLiteral("diagnosticsSetting"));
  verbose_->setObjectName(QStringLiteral("verboseLogging"));
  copy_->setObjectName(QStringLiteral("copyDiagnostics"));
  export_->setObjectName(QStringLiteral("exportLogs"));
  for (QPushButton* button : {copy_, export_}) {
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setCursor(Qt::PointingHandCursor);
    // Equally wide, whatever their texts.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  // Without a source of diagnostics there is nothing to hand over.
  copy_->setEnabled(static_cast<bool>(source_.summary));
  export_->setEnabled(static_cast<bool>(source_.exportArchive));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme::metrics::kSpacingMedium);
  column->addWidget(verbose_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(theme::metrics::kSpacingMedium);
  // Equal stretch factors split the row into halves, as the Ignored policy keeps the widths of the
  // texts out of the sharing.
  buttons->addWidget(copy_, 1);
  buttons->addWidget(export_, 1);
  column->addLayout(buttons);

  verbose_->setChecked(settings_.verboseLogging());
  connect(verbose_, &SwitchRow::toggled, this, [this](bool verbose) {
    settings_.setVerboseLogging(verbose);
    verbose_->setChecked(verbose);
  });
  connect(copy_, &QPushButton::clicked, this,
          [this] { fireAndForget(copySummary(), QStringLiteral("ui.copyDiagnostics")); });
  connect(export_, &QPushButton::clicked, this,
          [this] { fireAndForget(exportLogs(), QStringLiteral("ui.exportLogs")); });
}

void DiagnosticsSetting::reload() {
  const bool verbose = settings_.verboseLogging();
  if (verbose_->isChecked() != verbose) verbose_->setChecked(verbose);
}

QCoro::Task<void> DiagnosticsSetting::copySummary() {
  if (!source_.summary) co_return;
  QPointer<QWidget> self(this);
  // Copied into the coroutine along with self: after the await the card, and showToast_ with it,
  // may be gone.
  const ShowToast showToast = showToast_;
  QCoro::Task<QString> summarizing = source_.summary();
  const QString summary = co_await std::move(summarizing);
  // Done whether or not the card is still shown; just the toast depends on that.
  QGuiApplication::clipboard()->setText(summary);
  if (stillShown(self) && showToast) {
    showToast(ToastKind::Success, QStringLiteral("Diagnostics copied"), kCopiedToastMs);
  }
}

QCoro::Task<void> DiagnosticsSetting::exportLogs() {
  if (!source_.exportArchive) co_return;
  QPointer<QWidget> self(this);
  const ShowToast showToast = showToast_;
  // Carries the exception out of the handler, so that it is described and logged after the try
  // block.
  std::exception_ptr failure;
  try {
    // Started inside the try, so that a throw from the call itself is caught like one from the
    // await.
    QCoro::Task<std::optional<QString>> exporting = source_.exportArchive();
    const std::optional<QString> file = co_await std::move(exporting);
    // Here a card no longer shown, or a result without a file, ends the task before the clipboard
    // is touched, unlike in copySummary().
    if (!stillShown(self) || !file) co_return;
    QGuiApplication::clipboard()->setText(*file);
    if (showToast) {
      showToast(ToastKind::Success, QStringLiteral("Exported to ") + *file, kExportedToastMs);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const ErrorInfo info = describeException(failure);
  log().error(u"log export failed", u"crash", {}, info.text, info.stackTrace);
}

}  // namespace voxpile
