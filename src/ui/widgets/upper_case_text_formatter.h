// Upper-cases what is typed, except while an input method is still composing it.
#pragma once

#include "ui/widgets/text_input_formatter.h"

namespace voxpile {

class UpperCaseTextFormatter : public TextInputFormatter {
 public:
  TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                 const TextEditValue& newValue) const override;
};

}  // namespace voxpile
