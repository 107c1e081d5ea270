/*
 * Shows a page for a failed start, with an error sign, a title, the failure text and two buttons
 * centred in the window. The page carries out neither button's action: it passes the clicks on as
 * signals, and its owner does the work.
 */
#include "ui/startup_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme.h"

namespace voxpile {
namespace {

// The outlined error sign: a ring with an exclamation mark, 48 across.
class ErrorIcon : public QWidget {
 public:
  explicit ErrorIcon(QWidget* parent) : QWidget(parent) {
    setFixedSize(48, 48);
    setAccessibleName(QStringLiteral("Error"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kError, 4));
    // Half of the pen falls outside the path, so a circle from 6 to 42 with a pen 4 wide covers 4
    // to 44 and stays inside the 48 square.
    painter.drawEllipse(QRectF(6, 6, 36, 36));
    // The round cap also shapes drawPoint(), which paints a round dot instead of a square one.
    // With the caps the stroke ends at 29 and the dot begins at 32.
    painter.setPen(QPen(theme::kError, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24, 15), QPointF(24, 27));
    painter.drawPoint(QPointF(24, 34));
  }
};

}  // namespace

StartupFailure::StartupFailure(const QString& error, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(16);
  // Shares the spare height with the stretch at the end of the column, which keeps the content in
  // the middle.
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
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  error_->setAccessibleName(QStringLiteral("Failure"));
  // Full width, so a long text wraps onto as many lines as it needs.
  column->addWidget(error_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  copy_ = new QPushButton(QStringLiteral("Copy diagnostics"), this);
  copy_->setProperty("variant", QStringLiteral("outlined"));
  buttons->addWidget(copy_);
  export_ = new QPushButton(QStringLiteral("Export logs"), this);
  export_->setProperty("variant", QStringLiteral("filled"));
  buttons->addWidget(export_);
  buttons->addStretch(1);
  column->addSpacing(8);
  column->addLayout(buttons);
  column->addStretch(1);

  connect(copy_, &QPushButton::clicked, this, &StartupFailure::copyDiagnosticsRequested);
  connect(export_, &QPushButton::clicked, this, &StartupFailure::exportLogsRequested);
}

QString StartupFailure::errorText() const { return error_->text(); }

}  // namespace voxpile
