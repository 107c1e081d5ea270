/*
 * Decides how a simulated contact moves on as the operator works a calling station. Transitions
 * carry the station's true callsign and exchange from state to state, and several of them also fix
 * what is to be voiced next. A callsign sent alone is judged at once against the true one, while a
 * callsign sent with an exchange goes unjudged into ReportMyExchange, which waits for a
 * ReceiveExchange or CallsignInvalid event. Both routes meet in WaitingSubmitMyExchange and end in
 * QsoEnd, where NextCall starts over with a new station.
 */
#include "contest_run/state_machine/single_call/run_state_machine.h"

#include <algorithm>
#include <vector>

namespace voxpile {
namespace {

// The limit is inclusive: a mismatch of 3 still earns a repeat, while 4 does so only if the
// submission is a leading part of the callsign.
constexpr int kMaxRepeatMismatch = 3;

// How the station answers the operator's report of callsign and exchange.
AudioPlayType calcuateSingleCallAudioPlayType(const QString& submitted, const QString& correct,
                                              const QString& exchange) {
  // An exact report is answered with the exchange alone; a near miss gets the true callsign as
  // well, so the operator can hear the correction.
  if (correct == submitted) return PlayExchange{exchange, false};
  if (shouldRepeatCallsign(correct, submitted)) return PlayCallExchange{correct, exchange, false};
  // Reached for an empty or distant callsign. The contact still moves on to
  // WaitingSubmitMyExchange, but with nothing voiced.
  return NoPlay{};
}

// The callsign check of a SubmitCall, shared by WaitingSubmitCall and HeRepeatCorrectCallAnswer.
std::shared_ptr<const SingleCallRunState> judgeSubmittedCall(const SingleCallRunState& state,
                                                             const QStringList& pileupCallsigns,
                                                             const QString& submitted) {
  if (submitted == state.call) {
    return makeState<HeAskForExchange>(state.call, state.exchange, submitted, false);
  }
  if (shouldRepeatCallsign(state.call, submitted)) {
    // The pile-up list travels along so that a later wrong guess can bring the whole pile-up back.
    return makeState<HeRepeatCorrectCallAnswer>(state.call, state.exchange, submitted,
                                                pileupCallsigns);
  }
  // A miss builds a fresh state with the same list instead of handing back the old object, so it
  // counts as a new call from the station or pile-up.
  return makeState<WaitingSubmitCall>(state.call, state.exchange, pileupCallsigns);
}

std::shared_ptr<const SingleCallRunState> reportMyExchange(const SingleCallRunState& state,
                                                           const SubmitCallAndHisExchange& event) {
  // The operator's callsign is stored and voiced exactly as sent, right or wrong. It is compared
  // with the true one only when ReceiveExchange arrives.
  return makeState<ReportMyExchange>(state.call, state.exchange, event.call,
                                     PlayCallExchange{event.call, event.myExchange, true},
                                     event.isOperateInput);
}

std::shared_ptr<const SingleCallRunState> stationSendsExchange(const SingleCallRunState& state,
                                                               const QString& submittedCall) {
  // Voices the exchange without the callsign, whatever was submitted, and sets isOperateInput to
  // false because no SubmitCallAndHisExchange led here.
  return makeState<WaitingSubmitMyExchange>(state.call, state.exchange, submittedCall,
                                            PlayExchange{state.exchange, false}, false);
}

template <typename T>
using Ptr = std::shared_ptr<const T>;

}  // namespace

void declareSingleCallRunStates(SingleCallStateMachine::Builder& b) {
  b.state<WaitingSubmitCall>([](SingleCallDefinition<WaitingSubmitCall>& d) {
    d.on<SubmitCall>([](const Ptr<WaitingSubmitCall>& s, const Ptr<SubmitCall>& e) {
      return transitionTo(judgeSubmittedCall(*s, s->pileupCallsigns, e->call));
    });
    d.on<SubmitCallAndHisExchange>(
        [](const Ptr<WaitingSubmitCall>& s, const Ptr<SubmitCallAndHisExchange>& e) {
          return transitionTo(reportMyExchange(*s, *e));
        });
    d.on<Retry>([](const Ptr<WaitingSubmitCall>& s, const Ptr<Retry>&) {
      return transitionTo(makeState<WaitingSubmitCall>(s->call, s->exchange, s->pileupCallsigns));
    });
  });

  b.state<HeAskForExchange>([](SingleCallDefinition<HeAskForExchange>& d) {
    d.on<SubmitHisExchange>([](const Ptr<HeAskForExchange>& s, const Ptr<SubmitHisExchange>&) {
      return transitionTo(stationSendsExchange(*s, s->submittedCall));
    });
    d.on<Retry>([](const Ptr<HeAskForExchange>& s, const Ptr<Retry>&) {
      // Sets isRetry, which is the one field that tells a repeated request from the first.
      return transitionTo(
          makeState<HeAskForExchange>(s->call, s->exchange, s->submittedCall, true));
    });
  });

  b.state<HeRepeatCorrectCallAnswer>([](SingleCallDefinition<HeRepeatCorrectCallAnswer>& d) {
    d.on<SubmitCall>([](const Ptr<HeRepeatCorrectCallAnswer>& s, const Ptr<SubmitCall>& e) {
      return transitionTo(judgeSubmittedCall(*s, s->pileupCallsigns, e->call));
    });
    d.on<SubmitCallAndHisExchange>(
        [](const Ptr<HeRepeatCorrectCallAnswer>& s, const Ptr<SubmitCallAndHisExchange>& e) {
          return transitionTo(reportMyExchange(*s, *e));
        });
    d.on<SubmitHisExchange>(
        [](const Ptr<HeRepeatCorrectCallAnswer>& s, const Ptr<SubmitHisExchange>&) {
          // The near-miss callsign stays as submittedCall even though the station has just
          // repeated the right one; a correction can still come with SubmitMyExchange.
          return transitionTo(stationSendsExchange(*s, s->submittedCall));
        });
    // The station repeats its callsign: the very same state, so waiting handlers see it is unchanged.
    d.on<Retry>([](const Ptr<HeRepeatCorrectCallAnswer>& s, const Ptr<Retry>&) {
      return transitionTo(s);
    });
  });

  b.state<ReportMyExchange>([](SingleCallDefinition<ReportMyExchange>& d) {
    d.on<ReceiveExchange>([](const Ptr<ReportMyExchange>& s, const Ptr<ReceiveExchange>&) {
      // The submitted callsign goes first and the true one second. Both are QString, so swapping
      // them would compile but would turn the leading-part test around.
      return transitionTo(makeState<WaitingSubmitMyExchange>(
          s->call, s->exchange, s->submittedCall,
          calcuateSingleCallAudioPlayType(s->submittedCall, s->call, s->exchange),
          s->isOperateInput));
    });
    d.on<CallsignInvalid>([](const Ptr<ReportMyExchange>& s, const Ptr<CallsignInvalid>&) {
      // ReportMyExchange holds no pile-up list, so the station now calls alone and the new state
      // voices a PlayCall.
      return transitionTo(makeState<WaitingSubmitCall>(s->call, s->exchange));
    });
  });

  b.state<WaitingSubmitMyExchange>([](SingleCallDefinition<WaitingSubmitMyExchange>& d) {
    d.on<SubmitMyExchange>(
        [](const Ptr<WaitingSubmitMyExchange>& s, const Ptr<SubmitMyExchange>& e) {
          std::optional<QString> corrected;
          // The comparison is with what the operator sent earlier, not with the true callsign. If
          // "ABC" was sent and "ABCD" is logged, corrected becomes "ABCD"; an empty or unchanged
          // Call field leaves it unset.
          if (!e->call.isEmpty() && e->call != s->submittedCall) corrected = e->call;
          return transitionTo(makeState<QsoEnd>(s->call, s->exchange, s->submittedCall,
                                                  e->exchange, std::move(corrected)));
        });
    d.on<Retry>([](const Ptr<WaitingSubmitMyExchange>& s, const Ptr<Retry>&) {
      // Copies the state into a new object, so the same answer is voiced again and pointer
      // comparison sees a change, unlike the Retry of HeRepeatCorrectCallAnswer.
      return transitionTo(std::make_shared<const WaitingSubmitMyExchange>(*s));
    });
  });

  b.state<QsoEnd>([](SingleCallDefinition<QsoEnd>& d) {
    d.on<NextCall>([](const Ptr<QsoEnd>&, const Ptr<NextCall>& e) {
      return transitionTo(makeState<WaitingSubmitCall>(e->call, e->exchange, e->pileupCallsigns));
    });
  });
}

// The parameter has been moved from by the time audioPlayType is set, hence this->pileupCallsigns.
// This relies on pileupCallsigns being declared before audioPlayType in the class, since members
// are initialised in declaration order.
WaitingSubmitCall::WaitingSubmitCall(QString call, QString exchange, QStringList pileupCallsigns)
    : SingleCallRunState(std::move(call), std::move(exchange)),
      pileupCallsigns(std::move(pileupCallsigns)),
      audioPlayType(this->pileupCallsigns.size() < 2
                        ? AudioPlayType(PlayCall{this->call, false})
                        : AudioPlayType(PlayPileup{this->pileupCallsigns})) {}

std::unique_ptr<SingleCallStateMachine> initSingleCallRunStateMachine(
    std::shared_ptr<const WaitingSubmitCall> initialState, SingleCallTransitionListener listener) {
  return SingleCallStateMachine::create([&](SingleCallStateMachine::Builder& b) {
    // The lambda moves the captured arguments out, so it is good for one run only.
    b.initialState(std::move(initialState));
    declareSingleCallRunStates(b);
    addLoggingListener(b, std::move(listener));
  });
}

bool shouldRepeatCallsign(const QString& correct, const QString& submitted) {
  // Must come before the startsWith test, which accepts an empty text as a leading part.
  if (submitted.isEmpty()) return false;
  if (submitted == correct) return false;
  // Lets short beginnings through that the limit would reject: "A" against "ABCDEF" has a mismatch
  // of 5 but still gets a repeat.
  if (correct.startsWith(submitted)) return true;
  return calculateMismatch(correct, submitted) <= kMaxRepeatMismatch;
}

// Counts by common subsequence, so two swapped neighbours cost 1: "ABCDE" and "ABDCE" share four
// characters in order, giving 5 - 4 = 1.
int calculateMismatch(const QString& a, const QString& b) {
  const qsizetype m = a.size();
  const qsizetype n = b.size();
  if (m == 0 || n == 0) return static_cast<int>(std::max(m, n));
  // Longest common subsequence, one row of the (m+1) x (n+1) table at a time.
  std::vector<int> previous(n + 1, 0);
  // Index 0 stands for the empty prefix and stays 0 in both rows, as the inner loop starts at 1.
  std::vector<int> current(n + 1, 0);
  for (qsizetype i = 1; i <= m; ++i) {
    for (qsizetype j = 1; j <= n; ++j) {
      current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
    }
    // The finished row becomes the one to read from; the stale values now in current are
    // overwritten before they are read.
    std::swap(previous, current);
  }
  // The last swap left the final row in previous, not in current.
  const int lcs = previous[n];
  return static_cast<int>(std::max(m, n)) - lcs;
}

}  // namespace voxpile
