/*
 * Plays a contester against the harness: it reads the answer served last, types it and waits in
 * virtual time for the session to react. The waits combine a state with the number of clips
 * started and an idle player, so keys are pressed after a transmission has ended. A contact takes
 * two Enter presses, and before each one the current state object and clip count are noted as the
 * baseline for the following wait. Finished contacts collect in contacts_, whose first entry
 * supplies the call for a planted duplicate.
 */
#include "support/scripted_operator.h"

#include "support/single_call_states.h"

namespace voxpile {

namespace {

// The next letter or digit, wrapping around; other characters stay.
QChar nextCharacter(QChar c) {
  if (c.isDigit()) return QChar(u'0' + (c.unicode() - u'0' + 1) % 10);
  if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
    return QChar(u'A' + (c.unicode() - u'A' + 1) % 26);
  }
  return c;
}

// Keeps the length and does not carry: "129" becomes "120" and "K1ABZ" becomes "K1ABA". Empty
// text, or text ending in a slash or a lower-case letter, comes back unchanged.
QString withLastChanged(QString text) {
  if (!text.isEmpty()) text[text.size() - 1] = nextCharacter(text.back());
  return text;
}

}  // namespace

ScriptedOperator::ScriptedOperator(SessionHarness& harness)
    : h_(harness), heardAtStart_(harness.heard().size()) {}

QString ScriptedOperator::bust(const QString& call) { return withLastChanged(call); }

bool ScriptedOperator::isSearchAndPounce() const {
  const std::shared_ptr<const SingleCallRunState> state = h_.state();
  return state != nullptr &&
         visitState(
             *state, [](const OneOf<SpListeningCq, SpWaitingHisExchange, SpQsoEnd> auto&) { return true; },
             [](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                            ReportMyExchange, WaitingSubmitMyExchange, QsoEnd> auto&) {
               return false;
             });
}

template <typename T>
bool ScriptedOperator::awaitState(const std::shared_ptr<const SingleCallRunState>& before,
                                  qsizetype heardBefore, qsizetype clips, qint64 limitMs) {
  h_.advanceUntil(
      [&] {
        // A stopped session ends the wait at once instead of running the virtual clock on to the
        // limit.
        if (!h_.isRunning()) return true;
        const std::shared_ptr<const SingleCallRunState> now = h_.state();
        // The address comparison tells a new state from an old one of the same kind. It is
        // reliable because `before` shares ownership, so the old object's address cannot be reused
        // during the wait. With 5 clips heard before and `clips` at 2, the count must reach 7.
        return stateAs<T>(now.get()) != nullptr && now != before &&
               h_.heard().size() >= heardBefore + clips && h_.player().isIdle();
      },
      limitMs);
  const std::shared_ptr<const SingleCallRunState> now = h_.state();
  return h_.isRunning() && stateAs<T>(now.get()) != nullptr && now != before &&
         h_.player().isIdle();
}

bool ScriptedOperator::awaitStation() {
  h_.advanceUntil(
      [&] {
        if (!h_.isRunning()) return true;
        const SingleCallRunState* state = h_.state().get();
        const bool calling =
            state != nullptr &&
            visitState(
                *state, [](const OneOf<WaitingSubmitCall, SpListeningCq> auto&) { return true; },
                [](const OneOf<HeAskForExchange, HeRepeatCorrectCallAnswer, ReportMyExchange,
                               WaitingSubmitMyExchange, QsoEnd, SpWaitingHisExchange,
                               SpQsoEnd> auto&) { return false; });
        // The player is idle before the first clip too, so the clip count has to pass the
        // constructor's mark as well.
        return calling && h_.heard().size() > heardAtStart_ && h_.player().isIdle();
      },
      60'000);
  return h_.isRunning() && h_.player().isIdle();
}

std::optional<ScriptedOperator::Contact> ScriptedOperator::workContact(Mistake mistake) {
  const std::shared_ptr<const SingleCallRunState> calling = h_.state();
  if (!h_.isRunning() || !calling || h_.answers().isEmpty()) return std::nullopt;
  const bool searchAndPounce = isSearchAndPounce();
  Contact contact;
  contact.call = h_.answers().last().callsign();
  contact.exchange = h_.answers().last().exchange();
  contact.mistake = mistake;
  if (calling->call != contact.call) return std::nullopt;  // not the station heard last

  const bool bustsCall =
      mistake == Mistake::WrongCallCharacter || mistake == Mistake::BustedCallCorrected;
  const QString sentCall = bustsCall ? bust(contact.call) : contact.call;
  h_.retype(h_.callField(), sentCall);
  // Taken before Enter, so clips that start during the key press count towards the two expected.
  qsizetype mark = h_.heard().size();
  h_.keys().tap(Qt::Key_Return);
  // The own report (or, pouncing, the own callsign), then the station's answer.
  const bool answered =
      searchAndPounce ? awaitState<SpWaitingHisExchange>(calling, mark, 2)
                      : awaitState<WaitingSubmitMyExchange>(calling, mark, 2);
  if (!answered) return std::nullopt;

  // For the station K1ABC both busts send K1ABD; the corrected one then logs K1ABC, the other
  // K1ABD. The first contact has no earlier call to repeat, so a duplicate planted there logs the
  // right call.
  contact.loggedCall = sentCall;
  if (mistake == Mistake::BustedCallCorrected) contact.loggedCall = contact.call;
  if (mistake == Mistake::Duplicate && !contacts_.isEmpty()) {
    contact.loggedCall = contacts_.first().loggedCall;
  }
  contact.loggedExchange =
      mistake == Mistake::WrongExchange ? withLastChanged(contact.exchange) : contact.exchange;
  if (contact.loggedCall != sentCall) h_.retype(h_.callField(), contact.loggedCall);
  // The RST fill has put the cursor into the Exchange field; a correction of the call needs a
  // click back into it.
  if (!h_.exchangeField().hasFocus()) h_.focus(h_.exchangeField());
  h_.keys().type(contact.loggedExchange);

  const std::shared_ptr<const SingleCallRunState> answering = h_.state();
  mark = h_.heard().size();
  h_.keys().tap(Qt::Key_Return);
  // The closing transmission, then the next station (search and pounce: the own exchange, the
  // thanks, then the next CQ).
  const bool next = searchAndPounce ? awaitState<SpListeningCq>(answering, mark, 3)
                                    : awaitState<WaitingSubmitCall>(answering, mark, 2);
  if (!next) {
    // The session ended: the contact counts when it made it into the log.
    const QList<QsoTableData> rows = h_.qsos();
    // The row is matched by the station's true call, as the logged one may carry a planted
    // mistake.
    if (rows.isEmpty() || rows.last().callsignCorrect != contact.call) return std::nullopt;
  }
  contacts_.append(contact);
  return contact;
}

QList<ScriptedOperator::Contact> ScriptedOperator::workUntilStopped(
    const QList<Mistake>& mistakes, qint64 limitMs) {
  const qint64 until = h_.scheduler().now() + limitMs;
  if (!awaitStation()) return contacts_;
  // The limit is checked between contacts, so a contact under way may run past it. The index
  // restarts at 0 with each call, while the list returned also holds contacts from earlier calls.
  for (qsizetype i = 0; h_.isRunning() && h_.scheduler().now() < until; ++i) {
    const Mistake mistake = i < mistakes.size() ? mistakes.at(i) : Mistake::None;
    if (!workContact(mistake)) break;
  }
  return contacts_;
}

}  // namespace voxpile
