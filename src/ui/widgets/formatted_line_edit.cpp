#include "ui/widgets/formatted_line_edit.h"

#include <QValidator>
#include <algorithm>

namespace voxpile {

// The line edit hands every user edit to its validator before showing it, with the text the edit
// would give and the cursor; the validator rewrites both. By then the line edit already holds the
// new text, so the value before the edit is the one remembered from the field's own signals.
class FormattedLineEdit::Validator : public QValidator {
 public:
  explicit Validator(FormattedLineEdit& field) : QValidator(&field), field_(field) {}

  State validate(QString& input, int& pos) const override {
    TextEditValue value = TextEditValue::withCursor(input, pos);
    const TextEditValue before = field_.shown_;
    for (const auto& formatter : field_.formatters_) value = formatter->formatEditUpdate(before, value);
    input = value.text;
    pos = std::clamp(value.selectionExtent, 0, static_cast<int>(input.size()));
    return Acceptable;
  }

 private:
  FormattedLineEdit& field_;
};

FormattedLineEdit::FormattedLineEdit(QWidget* parent)
    : QLineEdit(parent) {
  setValidator(new Validator(*this));
  connect(this, &QLineEdit::textChanged, this, &FormattedLineEdit::rememberShownValue);
  connect(this, &QLineEdit::cursorPositionChanged, this, &FormattedLineEdit::rememberShownValue);
  connect(this, &QLineEdit::selectionChanged, this, &FormattedLineEdit::rememberShownValue);
}

FormattedLineEdit::~FormattedLineEdit() = default;

void FormattedLineEdit::setFormatters(Formatters formatters) {
  formatters_ = std::move(formatters);
}

void FormattedLineEdit::rememberShownValue() {
  shown_ = TextEditValue::withCursor(text(), cursorPosition());
  if (hasSelectedText()) {
    shown_.selectionBase = selectionStart();
    shown_.selectionExtent = selectionEnd();
  }
}

}  // namespace voxpile
