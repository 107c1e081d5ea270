/*
 * Builds a centred column with an error icon, a title, the failure text and two buttons, held in
 * the middle by equal stretches above and below. The constructor does nearly all the work; the
 * text is set there and read back by errorText(). The widget does no copying or exporting itself:
 * button clicks leave it as signals for whoever connects to them.
 */
#include "ui/frame/startup_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/error_icon.h"
#include "ui/widgets/theme.h"

namespace voxpile {

StartupFailure::StartupFailure(const QString& error, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page"));
  // A QWidget subclass does not paint its style sheet background unless this is set.
  setAttribute(Qt::WA_StyledBackground);

  auto* column = new QVBoxLayout(this);
  const int margin = theme::metrics::kPageMargin;
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(theme::metrics::kSpacingLarge);
  column->addStretch(1);

  column->addWidget(new ErrorIcon(this), 0, Qt::AlignHCenter);

  auto* title = new QLabel(QStringLiteral("Voxpile failed to start"), this);
  title->setProperty("textStyle", QStringLiteral("headlineSmall"));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);

  error_ = new QLabel(error, this);
  error_->setProperty("textStyle", QStringLiteral("bodySmall"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  // Selectable by mouse and keyboard, so the failure text can be copied straight from the screen.
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  error_->setAccessibleName(QStringLiteral("Failure"));
  // Full width, so a long text wraps onto as many lines as it needs.
  column->addWidget(error_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(theme::metrics::kSpacingMedium);
  buttons->addStretch(1);
  copy_ = new QPushButton(QStringLiteral("Copy diagnostics"), this);
  copy_->setProperty("variant", QStringLiteral("outlined"));
  buttons->addWidget(copy_);
  export_ = new QPushButton(QStringLiteral("Export logs"), this);
  export_->setProperty("variant", QStringLiteral("filled"));
  buttons->addWidget(export_);
  buttons->addStretch(1);
  column->addSpacing(theme::metrics::kSpacingSmall);
  column->addLayout(buttons);
  column->addStretch(1);

  // Signal to signal: the bool that clicked carries is dropped, as the receiving signals take no
  // argument.
  connect(copy_, &QPushButton::clicked, this, &StartupFailure::copyDiagnosticsRequested);
  connect(export_, &QPushButton::clicked, this, &StartupFailure::exportLogsRequested);
}

QString StartupFailure::errorText() const { return error_->text(); }

}  // namespace voxpile
