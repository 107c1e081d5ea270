/*
 * Builds the page that shows an unhandled error and offers ways to report it or leave. The
 * constructor lays out a scrollable, width-limited column with heading, error text and buttons,
 * and connects the buttons last, once they exist. Send and close share a one-time gate, run their
 * action and then emit finished(); export and copy run theirs and leave the page open. The actions
 * come from the caller, and an empty one is skipped.
 */
#include "ui/crash/crash_report_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "ui/widgets/error_icon.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

// Shared by glyphIcon() and buildButtonRow(): the strokes are laid out on an 18 by 18 grid, so
// another size needs new coordinates too.
constexpr int kIconSize = 18;

enum class Glyph { Upload, Download, Copy };

// A small line icon in `colour`, drawn at twice the size for sharp edges on high-density screens.
QIcon glyphIcon(Glyph glyph, const QColor& colour) {
  constexpr int kScale = 2;
  QPixmap pixmap(kIconSize * kScale, kIconSize * kScale);
  // Set before the painter opens, so that drawing uses logical units: the pixmap has 36 by 36
  // pixels, but the coordinates below run from 0 to 18.
  pixmap.setDevicePixelRatio(kScale);
  // A new pixmap has undefined content; without this fill, stray pixels could show around the
  // lines.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (glyph) {
    case Glyph::Upload:
    case Glyph::Download: {
      // A tray with an arrow going out of it or into it.
      QPainterPath tray;
      tray.moveTo(3, 12);
      tray.lineTo(3, 15);
      tray.lineTo(15, 15);
      tray.lineTo(15, 12);
      painter.drawPath(tray);
      // Both arrows share this shaft; only the head differs, at the upper end (y 2.5) for upload
      // and at the lower end (y 11.5) for download.
      painter.drawLine(QPointF(9, 2.5), QPointF(9, 11.5));
      if (glyph == Glyph::Upload) {
        painter.drawPolyline(QPolygonF{{5, 6.5}, {9, 2.5}, {13, 6.5}});
      } else {
        painter.drawPolyline(QPolygonF{{5, 7.5}, {9, 11.5}, {13, 7.5}});
      }
      break;
    }
    case Glyph::Copy:
      painter.drawRoundedRect(QRectF(6.5, 6.5, 9, 9.5), 1.5, 1.5);
      // Only the left and top edges of the rear sheet are drawn, as the front sheet covers the
      // rest.
      painter.drawPolyline(QPolygonF{{3, 12}, {3, 3}, {11, 3}});
      break;
  }
  return QIcon(pixmap);
}

QPushButton* makeButton(const QString& text, const char* variant, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // Set before the button is first shown, so a style sheet rule that selects on this property
  // applies without restyling the button.
  button->setProperty("variant", QString::fromLatin1(variant));
  button->setAccessibleName(text);
  return button;
}

}  // namespace

// The order of the steps matters: scroll_, error_, export_, copy_ and close_ have no initial value
// and are set by the build methods, so nothing may use them earlier, and connectButtons() must
// follow buildButtonRow().
CrashReportPage::CrashReportPage(const QString& errorText, bool canSendReport,
                                 CrashReportActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  setAccessibleName(QStringLiteral("Crash report"));

  QWidget* content = buildScrolledContent();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // This stretch and the equal one at the end share the spare height, which centres the content
  // vertically; when the page is too short, both shrink to nothing and the area scrolls.
  column->addStretch(1);
  addHeading(*column, content);
  column->addSpacing(theme::metrics::kSpacingExtraLarge);
  column->addWidget(buildErrorBox(errorText, content));
  column->addSpacing(theme::metrics::kSpacingExtraLarge);
  column->addWidget(buildButtonRow(canSendReport, content));
  column->addStretch(1);
  connectButtons();
}

QWidget* CrashReportPage::buildScrolledContent() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  // Lets the canvas follow the width of the view, which the word-wrapped labels need in order to
  // wrap instead of being cut off.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll_);

  // The content keeps to a readable width in the middle of the page.
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("page"));
  canvas->setAttribute(Qt::WA_StyledBackground);
  auto* centring = new QHBoxLayout(canvas);
  const int margin = theme::metrics::kPageMargin;
  centring->setContentsMargins(margin, margin, margin, margin);
  auto* content = new QWidget(canvas);
  content->setMaximumWidth(kMaxContentWidth);
  centring->addWidget(content);
  // The canvas was created without a parent; the scroll area takes ownership of it here, after its
  // layout is in place.
  scroll_->setWidget(canvas);
  return content;
}

void CrashReportPage::addHeading(QVBoxLayout& column, QWidget* content) {
  column.addWidget(new ErrorIcon(content), 0, Qt::AlignHCenter);
  column.addSpacing(theme::metrics::kSpacingLarge);

  auto* title = new QLabel(QStringLiteral("Voxpile hit an unexpected error"), content);
  title->setProperty("textStyle", QStringLiteral("titleLarge"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column.addWidget(title);
  column.addSpacing(theme::metrics::kSpacingSmall);

  auto* explanation = new QLabel(
      QStringLiteral("The current run may have been interrupted. Export the logs or copy the "
                     "diagnostic summary so the problem can be investigated."),
      content);
  explanation->setFont(theme::font(theme::TextStyle::BodyMedium));
  explanation->setAlignment(Qt::AlignCenter);
  explanation->setWordWrap(true);
  column.addWidget(explanation);
}

QWidget* CrashReportPage::buildErrorBox(const QString& errorText, QWidget* content) {
  auto* box = new QFrame(content);
  box->setObjectName(QStringLiteral("crashErrorBox"));
  auto* boxLayout = new QVBoxLayout(box);
  const int padding = theme::metrics::kSpacingMedium;
  boxLayout->setContentsMargins(padding, padding, padding, padding);
  error_ = new QLabel(box);
  // The error comes from anywhere: it is shown as it stands, never as markup.
  error_->setTextFormat(Qt::PlainText);
  error_->setText(errorText);
  error_->setProperty("textStyle", QStringLiteral("bodySmall"));
  error_->setWordWrap(true);
  // Lets the user select and copy part of the error by mouse or keyboard, apart from the
  // diagnostics button.
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  error_->setAccessibleName(QStringLiteral("Error text"));
  boxLayout->addWidget(error_);
  return box;
}

// When sending is not offered, send_ stays null, and sendButton(), the icon loop below and
// connectButtons() all depend on that.
QWidget* CrashReportPage::buildButtonRow(bool canSendReport, QWidget* content) {
  auto* buttonRow = new QWidget(content);
  auto* buttons = new FlowLayout(theme::metrics::kSpacingMedium, buttonRow);
  if (canSendReport) {
    send_ = makeButton(QStringLiteral("Send report"), "filled", buttonRow);
    send_->setIcon(glyphIcon(Glyph::Upload, theme::kOnPrimary));
    buttons->addWidget(send_);
  }
  export_ = makeButton(QStringLiteral("Export logs"), "tonal", buttonRow);
  export_->setIcon(glyphIcon(Glyph::Download, theme::kOnSecondaryContainer));
  buttons->addWidget(export_);
  copy_ = makeButton(QStringLiteral("Copy diagnostics"), "outlined", buttonRow);
  copy_->setIcon(glyphIcon(Glyph::Copy, theme::kPrimary));
  buttons->addWidget(copy_);
  close_ = makeButton(QStringLiteral("Close"), "text", buttonRow);
  buttons->addWidget(close_);
  // Close has no icon and is left out.
  for (QPushButton* button : {send_, export_, copy_}) {
    if (button != nullptr) button->setIconSize(QSize(kIconSize, kIconSize));
  }
  return buttonRow;
}

void CrashReportPage::connectButtons() {
  // Send and close hand the choice over before the page goes, so it is known even though the
  // page is deleted afterwards.
  const auto decide = [this](const std::function<void()>& action) {
    // exchange() returns the old value while setting the flag, so the first press passes and later
    // ones stop here, whichever of the two buttons they come from: Send followed by Close runs
    // only the send action. The flag is set before the action runs, so a press arriving during the
    // action is ignored too. The action must leave the page alive until it returns, because
    // finished() is emitted after it.
    if (std::exchange(decided_, true)) return;
    if (action) action();
    emit finished();
  };
  if (send_ != nullptr) {
    connect(send_, &QPushButton::clicked, this, [this, decide] { decide(actions_.send); });
  }
  connect(close_, &QPushButton::clicked, this, [this, decide] { decide(actions_.close); });
  // Export and copy bypass decided_, so they can be used repeatedly and before Send or Close.
  connect(export_, &QPushButton::clicked, this, [this] {
    if (actions_.exportLogs) actions_.exportLogs(this);
  });
  connect(copy_, &QPushButton::clicked, this, [this] {
    if (actions_.copyDiagnostics) actions_.copyDiagnostics(this);
  });
}

QString CrashReportPage::errorText() const { return error_->text(); }

}  // namespace voxpile
