// What the operator has typed into the Call and Exchange fields, as the session sees it, and the
// signals that tell the entry area to fill RST, clear itself or switch fields.
#pragma once

#include <QString>
#include <functional>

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
  static constexpr int kCallFilled = 10004;     // show hisCall() in Call (a callsign spoken)

  ContestInputHandler() = default;
  ContestInputHandler(const ContestInputHandler&) = delete;
  ContestInputHandler& operator=(const ContestInputHandler&) = delete;

  enum class Field { Call, Exchange };
  // Told of every change the entry area makes to a text (not of clear()), with the new text.
  using EditListener = std::function<void(Field field, const QString& text)>;

  const QString& hisCall() const { return hisCall_; }
  void setHisCall(const QString& text) { setText(Field::Call, text); }
  const QString& exchange() const { return exchange_; }
  void setExchange(const QString& text) { setText(Field::Exchange, text); }
  void setText(Field field, const QString& text);
  // One listener; none removes it.
  void setEditListener(EditListener listener) { editListener_ = std::move(listener); }

  bool isRstFilled() const { return rstFilled_; }
  // Sets the flag alone, without telling the entry area.
  void setRstFilled(bool filled) { rstFilled_ = filled; }

  // Marks RST as filled and sends kRstFilled, every time it is called.
  void onRstFilled();
  // Empties both texts, clears the RST flag and sends kInputCleared, even when already empty.
  void clear();
  // Puts `call` into the Call text as an edit would (the edit listener is told) and sends
  // kCallFilled, so the entry area shows it.
  void fillCall(const QString& call);
  // Sends kSwitchFields; the texts and the flag stay as they are.
  void onSwitchCallsignAndExchange();

  // Single listener; codes sent before the entry area listens are kept for it.
  BufferedChannel<int>& inputControlStream() { return inputControl_; }

 private:
  QString hisCall_;
  QString exchange_;
  bool rstFilled_ = false;
  EditListener editListener_;
  BufferedChannel<int> inputControl_;
};

}  // namespace voxpile
