// Rules that shape what is typed into an entry field, applied one after another on every edit: each
// gets the field's value before the edit and the value the edit would give, and returns the value
// to show instead.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace voxpile {

// A field's text with its selection (base and extent equal: a plain cursor) and the region an
// input method is still composing (start equal to end: none).
struct TextEditValue {
  QString text;
  int selectionBase = 0;
  int selectionExtent = 0;
  int composingStart = -1;
  int composingEnd = -1;

  static TextEditValue withCursor(QString text, int cursor) {
    return {std::move(text), cursor, cursor, -1, -1};
  }
  bool isComposing() const { return composingStart >= 0 && composingStart != composingEnd; }
  bool isSelectionCollapsed() const { return selectionBase == selectionExtent; }

  friend bool operator==(const TextEditValue&, const TextEditValue&) = default;
};

class TextInputFormatter {
 public:
  virtual ~TextInputFormatter() = default;
  virtual TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                         const TextEditValue& newValue) const = 0;
};

// Keeps the text at most `maxLength` characters: an edit that grows a full field (with nothing
// selected) is refused, any other over-long value is cut at the end.
class LengthLimitingTextInputFormatter : public TextInputFormatter {
 public:
  explicit LengthLimitingTextInputFormatter(int maxLength) : maxLength_(maxLength) {}
  TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                 const TextEditValue& newValue) const override;

 private:
  int maxLength_;
};

// Keeps only the parts of the text that match `pattern` (for a one-character class such as
// "[0-9]", the characters it admits); the selection and composing region move with the kept text.
class FilteringTextInputFormatter : public TextInputFormatter {
 public:
  explicit FilteringTextInputFormatter(const QString& pattern) : pattern_(pattern) {}
  TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                 const TextEditValue& newValue) const override;
  QString pattern() const { return pattern_.pattern(); }

 private:
  QRegularExpression pattern_;
};

}  // namespace voxpile
