#include "ui/training/qso_input_area.h"

#include <QHBoxLayout>
#include <QLabel>

#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_manager.h"
#include "contest_type/contest_type.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/training/qso_operation_area_cubit.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/upper_case_text_formatter.h"

namespace voxpile::detail {

namespace {

constexpr int kFieldSpacing = 8;
constexpr int kBoxPadding = 10;
constexpr int kFieldFontSize = 18;

// An outlined field with its label set into the top border, on the box's colour.
class OutlinedField : public QWidget {
 public:
  OutlinedField(const QString& label, FormattedLineEdit* field, QWidget* parent)
      : QWidget(parent), label_(new QLabel(label, this)), field_(field) {
    field_->setParent(this);
    field_->setFont(theme::monospaceFont(kFieldFontSize));
    field_->setAccessibleName(label);
    label_->setObjectName(QStringLiteral("fieldLabel"));
    label_->setBuddy(field_);
    label_->adjustSize();
    setMinimumHeight(field_->sizeHint().height() + kLabelOverlap);
  }

  QSize sizeHint() const override {
    const QSize field = field_->sizeHint();
    return {field.width(), field.height() + kLabelOverlap};
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    field_->setGeometry(0, kLabelOverlap, width(), height() - kLabelOverlap);
    label_->move(10, 0);
    label_->raise();
  }

 private:
  static constexpr int kLabelOverlap = 8;
  QLabel* label_;
  FormattedLineEdit* field_;
};

FormattedLineEdit::Formatters callFormatters() {
  return {std::make_shared<UpperCaseTextFormatter>(),
          std::make_shared<LengthLimitingTextInputFormatter>(QsoInputArea::kMaxCallLength),
          std::make_shared<FilteringTextInputFormatter>(QsoInputArea::kDefaultPattern.toString())};
}

FormattedLineEdit::Formatters exchangeFormatters(const QString& pattern) {
  return {std::make_shared<UpperCaseTextFormatter>(),
          std::make_shared<FilteringTextInputFormatter>(pattern)};
}

}  // namespace

ContestTypeCubit::ContestTypeCubit(ContestManager& manager, QObject* parent) : QObject(parent) {
  subscription_ = connect(&manager, &ContestManager::contestTypeStream, this,
                          [this](const std::shared_ptr<const ContestType>& type) {
                            if (!type) return;
                            pattern_ = type->allowExchangeRegex();
                            emit changed(pattern_);
                          });
}

void ContestTypeCubit::dispose() { disconnect(subscription_); }

QsoInputArea::QsoInputArea(QsoOperationAreaCubit& cubit, ContestManager& manager, QWidget* parent)
    : QFrame(parent),
      cubit_(cubit),
      contestType_(new ContestTypeCubit(manager, this)),
      call_(new FormattedLineEdit),
      rst_(new FormattedLineEdit),
      exchange_(new FormattedLineEdit) {
  setObjectName(QStringLiteral("qsoInputArea"));
  call_->setObjectName(QStringLiteral("callField"));
  rst_->setObjectName(QStringLiteral("rstField"));
  exchange_->setObjectName(QStringLiteral("exchangeField"));
  const QString box = theme::css(theme::kPrimaryContainer);
  setStyleSheet(
      QStringLiteral(
          "QFrame#qsoInputArea { background: %1; border-radius: 4px; }"
          "QLabel#fieldLabel { background: %1; color: %2; padding: 0 4px; %3 }"
          "QLineEdit { background: transparent; color: %4; border: 1px solid %5;"
          " border-radius: 4px; padding: 6px 12px; selection-background-color: %6;"
          " selection-color: %7; font-size: %8px; }"
          "QLineEdit:focus { border: 2px solid %6; padding: 5px 11px; }"
          "QLineEdit:read-only { color: %4; }")
          .arg(box, theme::css(theme::kOnPrimaryContainer), theme::css(theme::TextStyle::BodySmall),
               theme::css(theme::kOnSurface), theme::css(theme::kOutline),
               theme::css(theme::kPrimary), theme::css(theme::kOnPrimary))
          .arg(kFieldFontSize));

  call_->setFormatters(callFormatters());
  exchange_->setFormatters(exchangeFormatters(kDefaultPattern.toString()));
  rst_->setReadOnly(true);
  // RST is filled by the session, never typed: Tab goes from Call straight to Exchange.
  rst_->setFocusPolicy(Qt::NoFocus);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kBoxPadding, kBoxPadding - 2, kBoxPadding, kBoxPadding);
  row->setSpacing(kFieldSpacing);
  row->addWidget(new OutlinedField(QStringLiteral("Call"), call_, this), 1);
  row->addWidget(new OutlinedField(QStringLiteral("RST"), rst_, this), 1);
  row->addWidget(new OutlinedField(QStringLiteral("Exchange"), exchange_, this), 1);
  setTabOrder(call_, exchange_);

  connect(call_, &QLineEdit::textEdited, &cubit_, &QsoOperationAreaCubit::onCallInput);
  connect(exchange_, &QLineEdit::textEdited, &cubit_, &QsoOperationAreaCubit::onExchangeInput);
  connect(contestType_, &ContestTypeCubit::changed, this, &QsoInputArea::setExchangePattern);
  cubit_.attachInputControl([this](int code) { onInputControl(code); });
}

// The operation area disposes its cubit (and with it the input-control listener) before its
// children go.
QsoInputArea::~QsoInputArea() { contestType_->dispose(); }

void QsoInputArea::onInputControl(int code) {
  switch (code) {
    case ContestInputHandler::kRstFilled:
      fillRst();
      break;
    case ContestInputHandler::kInputCleared:
      clearInput();
      break;
    case ContestInputHandler::kSwitchFields:
      switchCallsignAndExchange();
      break;
    default:
      break;
  }
}

void QsoInputArea::fillRst() {
  rst_->setText(QStringLiteral("59"));
  exchange_->setFocus(Qt::OtherFocusReason);
}

void QsoInputArea::clearInput() {
  call_->clear();
  rst_->clear();
  exchange_->clear();
  call_->setFocus(Qt::OtherFocusReason);
}

void QsoInputArea::switchCallsignAndExchange() {
  QWidget* focused = focusedField();
  if (focused == call_) {
    fillRst();
  } else if (focused == exchange_) {
    call_->setFocus(Qt::OtherFocusReason);
  }
}

void QsoInputArea::setExchangePattern(const std::optional<QString>& pattern) {
  exchange_->setFormatters(exchangeFormatters(pattern.value_or(kDefaultPattern.toString())));
}

QWidget* QsoInputArea::focusedField() const { return window()->focusWidget(); }

}  // namespace voxpile::detail
