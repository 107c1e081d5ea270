/*
 * Turns the operator's edits into cubit calls and the session's codes into field changes. Edits
 * leave through textEdited, which Qt emits for user edits but not for setText or clear, so what
 * the codes write here is not sent back to the cubit. Codes arrive through the listener that the
 * constructor attaches, and the contest type cubit replaces the Exchange filter when its pattern
 * changes.
 */
#include "ui/training/qso_input_area.h"

#include <QHBoxLayout>
#include <QLabel>

#include "contest_run/contest_input_handler.h"
#include "ui/training/contest_type_cubit.h"
#include "ui/training/qso_operation_area_cubit.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/upper_case_text_formatter.h"

namespace voxpile::detail {

namespace {

constexpr int kFieldSpacing = theme::metrics::kSpacingSmall;
constexpr QMargins kBoxMargins{10, 8, 10, 10};

// An outlined field with its label set into the top border, on the box's colour.
class OutlinedField : public QWidget {
 public:
  OutlinedField(const QString& label, FormattedLineEdit* field, QWidget* parent)
      : QWidget(parent), label_(new QLabel(label, this)), field_(field) {
    field_->setParent(this);
    field_->setFont(theme::monospaceFont(theme::metrics::kEntryFieldFontSize));
    field_->setAccessibleName(label);
    label_->setObjectName(QStringLiteral("fieldLabel"));
    label_->setBuddy(field_);
    label_->adjustSize();
    // The field starts kLabelOverlap pixels down, so the minimum adds that to its own height: a
    // hint of 40 gives 48.
    setMinimumHeight(field_->sizeHint().height() + kLabelOverlap);
  }

  QSize sizeHint() const override {
    const QSize field = field_->sizeHint();
    return {field.width(), field.height() + kLabelOverlap};
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    field_->setGeometry(0, kLabelOverlap, width(), height() - kLabelOverlap);
    label_->move(kLabelIndent, 0);
    // The field became a child after the label was created, so it is stacked above it; without
    // this it would cover the part of the label that reaches past the top 8 pixels.
    label_->raise();
  }

 private:
  static constexpr int kLabelOverlap = 8;
  static constexpr int kLabelIndent = 10;
  QLabel* label_;
  FormattedLineEdit* field_;
};

FormattedLineEdit::Formatters callFormatters() {
  return {std::make_shared<UpperCaseTextFormatter>(),
          std::make_shared<LengthLimitingTextInputFormatter>(QsoInputArea::kMaxCallLength),
          std::make_shared<FilteringTextInputFormatter>(QsoInputArea::kDefaultPattern.toString())};
}

// Has no length limit, unlike Call. It is run again for each new pattern, and the result replaces
// the whole set of formatters.
FormattedLineEdit::Formatters exchangeFormatters(const QString& pattern) {
  return {std::make_shared<UpperCaseTextFormatter>(),
          std::make_shared<FilteringTextInputFormatter>(pattern)};
}

}  // namespace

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

  call_->setFormatters(callFormatters());
  exchange_->setFormatters(exchangeFormatters(kDefaultPattern.toString()));
  rst_->setReadOnly(true);
  // RST is filled by the session, never typed: Tab goes from Call straight to Exchange.
  rst_->setFocusPolicy(Qt::NoFocus);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kBoxMargins);
  row->setSpacing(kFieldSpacing);
  // The fields were created without a parent; each wrapper adopts its own. The equal stretch
  // factors share the row's width evenly.
  row->addWidget(new OutlinedField(QStringLiteral("Call"), call_, this), 1);
  row->addWidget(new OutlinedField(QStringLiteral("RST"), rst_, this), 1);
  row->addWidget(new OutlinedField(QStringLiteral("Exchange"), exchange_, this), 1);
  setTabOrder(call_, exchange_);

  connect(call_, &QLineEdit::textEdited, &cubit_, &QsoOperationAreaCubit::onCallInput);
  connect(exchange_, &QLineEdit::textEdited, &cubit_, &QsoOperationAreaCubit::onExchangeInput);
  connect(contestType_, &ContestTypeCubit::changed, this, &QsoInputArea::setExchangePattern);
  // The callback uses the fields through `this`, so it must be cancelled before they are
  // destroyed.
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
    case ContestInputHandler::kCallFilled:
      call_->setText(cubit_.hisCall());
      break;
    default:
      break;
  }
}

// Serves both the kRstFilled code and a switch away from Call, so leaving Call either way puts 59
// in RST.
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

// From Call, the switch also fills RST; from Exchange, only the focus moves back and RST keeps its
// text. With the focus on neither field, nothing happens.
void QsoInputArea::switchCallsignAndExchange() {
  QWidget* focused = focusedField();
  if (focused == call_) {
    fillRst();
  } else if (focused == exchange_) {
    call_->setFocus(Qt::OtherFocusReason);
  }
}

void QsoInputArea::setExchangePattern(const std::optional<QString>& pattern) {
  // With no pattern yet, Exchange falls back to the same default characters as Call.
  exchange_->setFormatters(exchangeFormatters(pattern.value_or(kDefaultPattern.toString())));
}

// A window remembers its focus widget even while it is inactive, so the answer does not depend on
// this window being the active one.
QWidget* QsoInputArea::focusedField() const { return window()->focusWidget(); }

}  // namespace voxpile::detail
