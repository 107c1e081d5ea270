// An operator at the keyboard of a SessionHarness who copies perfectly, unless told to make a
// mistake: it reads which station each answer serves, waits until that station has been heard,
// types the call and the exchange into the entry area and presses the keys a contester presses.
//
// Run and pile-up mode: Enter with the call typed (the call goes out with the operator's report),
// then, once the station's exchange has been heard, the exchange typed and Enter again.
// Search and pounce: Enter with the call typed (the operator pounces with the own callsign), then,
// once the station's answer has been heard, the exchange typed and Enter again.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "support/session_harness.h"

namespace voxpile {

class ScriptedOperator {
 public:
  enum class Mistake {
    None,
    // One character of the call typed wrong and left so.
    WrongCallCharacter,
    // The call right, one digit of the exchange wrong.
    WrongExchange,
    // The station worked earlier in the session logged again: the call is corrected to it while
    // the exchange is logged.
    Duplicate,
    // One character of the call typed wrong, heard back from the station and corrected in the
    // Call field before the exchange is logged.
    BustedCallCorrected,
  };

  // What one contact was, as the operator saw it.
  struct Contact {
    QString call;          // the station's true callsign
    QString exchange;      // the exchange it sent
    QString loggedCall;    // what the operator logged
    QString loggedExchange;
    Mistake mistake = Mistake::None;
  };

  // Make the operator before pressing RUN: it listens for the first station from then on.
  explicit ScriptedOperator(SessionHarness& harness);

  // Waits until the first station has been heard. False when the session ended first.
  bool awaitStation();
  // Works the contact with the station heard last. Returns the contact once the next station has
  // been heard, or the session ended after logging it; none when the session ended before the
  // contact could be finished.
  std::optional<Contact> workContact(Mistake mistake = Mistake::None);
  // Works contacts until the session ends, planting `mistakes` in the first contacts in order.
  // The contacts finished.
  QList<Contact> workUntilStopped(const QList<Mistake>& mistakes = {}, qint64 limitMs = 8'000'000);

  // A callsign with one character changed: close enough that the station answers.
  static QString bust(const QString& call);
  const QList<Contact>& contacts() const { return contacts_; }

 private:
  bool isSearchAndPounce() const;
  // Advances until the machine is in a state of type T (a new object, not `before`), the player has
  // heard at least `clips` more clips than `heardBefore`, and is idle.
  template <typename T>
  bool awaitState(const std::shared_ptr<const SingleCallRunState>& before, qsizetype heardBefore,
                  qsizetype clips, qint64 limitMs = 60'000);

  SessionHarness& h_;
  const qsizetype heardAtStart_;
  QList<Contact> contacts_;
};

}  // namespace voxpile
