/*
 * Keeps the two typed texts and the RST flag, telling the edit listener of changed texts and the
 * entry area, through the channel, what to show or do.
 */
#include "contest_run/contest_input_handler.h"

namespace voxpile {

void ContestInputHandler::setText(Field field, const QString& text) {
  QString& kept = field == Field::Call ? hisCall_ : exchange_;
  // Setting the same text again stops here, so the listener isn't told.
  if (kept == text) return;
  kept = text;
  if (editListener_) editListener_(field, text);
}

void ContestInputHandler::onRstFilled() {
  rstFilled_ = true;
  inputControl_.add(kRstFilled);
}

void ContestInputHandler::clear() {
  hisCall_.clear();
  exchange_.clear();
  rstFilled_ = false;
  inputControl_.add(kInputCleared);
}

void ContestInputHandler::fillCall(const QString& call) {
  setText(Field::Call, call);
  inputControl_.add(kCallFilled);
}

void ContestInputHandler::onSwitchCallsignAndExchange() { inputControl_.add(kSwitchFields); }

}  // namespace voxpile
