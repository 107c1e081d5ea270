// What the operator has typed into the Call and Exchange fields, as the session sees it, and the
// signals that tell the entry area to fill RST, clear itself or switch fields.
#pragma once

#include <QString>

#include "common/buffered_channel.h"

namespace voxpile {

// Shared by every session of the home page. The entry area writes the two texts on every edit and
// listens to inputControlStream; the session reads the texts and sends the control codes.
class ContestInputHandler {
 public:
  // The input-control codes of inputControlStream.
  static constexpr int kRstFilled = 10001;      // show "59" in RST and move to Exchange
  static constexpr int kInputCleared = 10002;   // empty every field and move to Call
  static constexpr int kSwitchFields = 10003;   // switch between Call and Exchange

  ContestInputHandler() = default;
  ContestInputHandler(const ContestInputHandler&) = delete;
  ContestInputHandler& operator=(const ContestInputHandler&) = delete;

  const QString& hisCall() const { return hisCall_; }
  void setHisCall(const QString& text) { hisCall_ = text; }
  const QString& exchange() const { return exchange_; }
  void setExchange(const QString& text) { exchange_ = text; }

  bool isRstFilled() const { return rstFilled_; }
  // Sets the flag alone, without telling the entry area.
  void setRstFilled(bool filled) { rstFilled_ = filled; }

  // Marks RST as filled and sends kRstFilled, every time it is called.
  void onRstFilled();
  // Empties both texts, clears the RST flag and sends kInputCleared, even when already empty.
  void clear();
  // Sends kSwitchFields; the texts and the flag stay as they are.
  void onSwitchCallsignAndExchange();

  // Single listener; codes sent before the entry area listens are kept for it.
  BufferedChannel<int>& inputControlStream() { return inputControl_; }

 private:
  QString hisCall_;
  QString exchange_;
  bool rstFilled_ = false;
  BufferedChannel<int> inputControl_;
};

}  // namespace voxpile
