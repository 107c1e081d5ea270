// AnswerSourceExhausted: an answer source has no more answers. Its reason becomes the session's
// end reason.
#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>

namespace voxpile {

class AnswerSourceExhausted : public std::runtime_error {
 public:
  // Every callsign of the pool has been served.
  static constexpr QStringView kCallsignPoolExhausted = u"callsign_pool_exhausted";
  // A replay has served every recorded answer.
  static constexpr QStringView kReplayCompleted = u"replay_completed";

  // what() is "AnswerSourceExhausted: " followed by the reason.
  explicit AnswerSourceExhausted(const QString& reason);

  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

}  // namespace voxpile
