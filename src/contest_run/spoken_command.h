// What a spoken transmission of the operator does to the contact: which key a typing operator
// would have pressed for it in the contact's state, and the callsign it puts into the Call field.
#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

#include "audio/speech_words.h"
#include "contest_run/operation_event.h"

namespace voxpile {

class SingleCallRunState;

struct SpokenCommand {
  // Put into the Call field before the command acts; empty leaves the field as it is.
  QString call;
  // The command the transmission stands for; none when it means nothing in this state.
  std::optional<OperationEvent> event;

  bool operator==(const SpokenCommand&) const = default;
};

// The command of `contact` in `state`, where `exchangeTyped` says whether the operator has
// copied the station's exchange into the Exchange field:
// - "CQ ..." is F1 (CQ) and "again" F7 (AGN), in any state;
// - a callsign alone is the his-call key (F5): the station confirms or corrects it;
// - a callsign with the report is Enter with the call typed (the call goes out with the report);
//   the report alone, asked for, is the exchange key (F2); while the station's exchange is being
//   copied it is the semicolon key, which makes the station repeat its exchange;
// - "thank you" / "QRZ" with the station's exchange copied is Enter, which logs the contact (a
//   callsign said with it corrects the call first); before that it is TU;
// - pouncing, the own callsign is Enter (the call typed or spoken goes out), and the report after
//   the station's answer is Enter too.
SpokenCommand spokenCommand(const SpokenContact& contact, const SingleCallRunState& state,
                            bool exchangeTyped);

// How a command given by voice is kept among the operator's inputs: "spoken:" and its name.
QString spokenKeyName(OperationEvent event);
// The command of a name spokenKeyName gives; none for any other text.
std::optional<OperationEvent> spokenKeyFromName(QStringView name);

}  // namespace voxpile

namespace voxpile {

class SingleCallRunEvent;

// The contact events that commands given by voice have sent. The operator's own transmission in
// the state such an event leads to (the report with the call, the closing thanks) was said into
// the microphone, so it is not played again.
class SpokenEvents {
 public:
  void add(const std::shared_ptr<const SingleCallRunEvent>& event);
  bool contains(const std::shared_ptr<const SingleCallRunEvent>& event) const;

 private:
  std::vector<std::weak_ptr<const SingleCallRunEvent>> events_;
};

}  // namespace voxpile
