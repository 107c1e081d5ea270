// A one-line entry field whose typing goes through a chain of text input formatters.
#pragma once

#include <QLineEdit>
#include <QList>
#include <memory>

#include "ui/widgets/text_input_formatter.h"

namespace voxpile {

// The formatters run in order on every edit the user makes (typing, pasting, deleting); text set by
// the program with setText() is shown as given. textEdited() reports the formatted text, and only
// when the edit changed it: a refused character reports nothing.
class FormattedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  using Formatters = QList<std::shared_ptr<const TextInputFormatter>>;

  explicit FormattedLineEdit(QWidget* parent = nullptr);
  ~FormattedLineEdit() override;

  // Takes effect from the next edit; the text shown stays as it is.
  void setFormatters(Formatters formatters);
  const Formatters& formatters() const { return formatters_; }

 private:
  class Validator;
  // Remembers what the field shows, the value the next edit starts from.
  void rememberShownValue();

  Formatters formatters_;
  TextEditValue shown_;
};

}  // namespace voxpile
