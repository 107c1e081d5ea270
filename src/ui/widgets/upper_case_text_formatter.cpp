/*
 * Replaces an edit's text with its upper-case form and keeps its other fields, passing on
 * unchanged an edit that is composing or already upper-case.
 */
#include "ui/widgets/upper_case_text_formatter.h"

namespace voxpile {

TextEditValue UpperCaseTextFormatter::formatEditUpdate(const TextEditValue&,
                                                       const TextEditValue& newValue) const {
  if (newValue.isComposing()) return newValue;
  const QString upper = newValue.text.toUpper();
  if (upper == newValue.text) return newValue;
  TextEditValue result = newValue;
  result.text = upper;
  return result;
}

}  // namespace voxpile
