/*
 * Stacks the entry fields over the function key pad and joins both to one shared cubit. Key
 * presses on the pad go to the cubit, which passes them to the running session, while the request
 * for the keyboard reference is only forwarded as this widget's own signal.
 */
#include "ui/training/qso_operation_area.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/training/function_keys_pad.h"
#include "ui/training/qso_input_area.h"
#include "ui/training/qso_operation_area_cubit.h"
#include "ui/widgets/theme.h"

namespace voxpile {

// The cubit must stay declared before the input area: members are initialised in declaration
// order, and the input area's constructor already attaches its listener to the cubit.
QsoOperationArea::QsoOperationArea(ContestInputHandler& input, ContestManager& manager,
                                   const AppSettings& settings, QWidget* parent)
    : QWidget(parent),
      cubit_(new QsoOperationAreaCubit(input, manager, this)),
      inputArea_(new detail::QsoInputArea(*cubit_, manager, this)),
      pad_(new detail::FunctionKeysPad(settings, this)) {
  setObjectName(QStringLiteral("qsoOperationArea"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);
  column->addWidget(inputArea_);
  column->addWidget(pad_, 1);
  connect(pad_, &detail::FunctionKeysPad::operationEvent, cubit_,
          &QsoOperationAreaCubit::handleOperationEvent);
  connect(pad_, &detail::FunctionKeysPad::keyboardReferenceRequested, this,
          &QsoOperationArea::keyboardReferenceRequested);
}

// The cubit lets go of the session before the fields that its listeners reach are destroyed.
QsoOperationArea::~QsoOperationArea() { cubit_->dispose(); }

FormattedLineEdit& QsoOperationArea::callField() const { return inputArea_->callField(); }
FormattedLineEdit& QsoOperationArea::rstField() const { return inputArea_->rstField(); }
FormattedLineEdit& QsoOperationArea::exchangeField() const { return inputArea_->exchangeField(); }

}  // namespace voxpile
