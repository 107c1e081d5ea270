// What a spoken transmission stands for in each state of a contact: the key a typing operator
// would press there.
#include "contest_run/spoken_command.h"

#include <gtest/gtest.h>

#include <memory>

#include "contest_run/state_machine/single_call/single_call_run_state.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using Intent = SpokenIntent;
using Event = OperationEvent;

// One table drives the test because the same words mean different keys by state: a spoken report
// gives Submit while a station calls, Exch once it was asked for, and HisCallAndMyExchange while
// its exchange is being copied.
TEST(SpokenCommand, StandsForTheKeyATypingOperatorWouldPressInTheState) {
  const auto calling = std::make_shared<const WaitingSubmitCall>(u"K1ABC"_s, u"001"_s);
  const auto asking = std::make_shared<const HeAskForExchange>(u"K1ABC"_s, u"001"_s, u"K1ABC"_s, false);
  const auto answered = std::make_shared<const WaitingSubmitMyExchange>(
      u"K1ABC"_s, u"001"_s, u"K1ABC"_s, PlayExchange{u"001"_s, false}, true);
  const auto listening = std::make_shared<const SpListeningCq>(u"K1ABC"_s, u"001"_s);
  const auto pounced = std::make_shared<const SpWaitingHisExchange>(u"K1ABC"_s, u"001"_s);
  const struct {
    const char* what;
    // Held by reference, so the shared pointers above must outlive the table.
    const SingleCallRunState& state;
    // The fourth member, false when left out, decides between two rows that otherwise match: with
    // K1ABC heard while listening, true gives Submit and false gives no key.
    SpokenContact contact;
    // Matters for thanks after the station has answered: true gives Submit, false only Tu. While a
    // station is still calling, thanks stay Tu even when this is true.
    bool exchangeTyped;
    // Call and key are independent: a call can come back with no key, and a key with an empty
    // call.
    SpokenCommand command;
  } cases[] = {
      {"call with report, station calling", *calling, {Intent::Exchange, u"K1ABC"_s, u"59 001"_s}, false,
       {u"K1ABC"_s, Event::Submit}},
      {"call alone, station calling", *calling, {Intent::HisCall, u"K1ABC"_s, {}}, false,
       {u"K1ABC"_s, Event::HisCall}},
      {"report asked for", *asking, {Intent::Exchange, {}, u"59 001"_s}, false, {{}, Event::Exch}},
      {"report again while copying", *answered, {Intent::Exchange, {}, u"59 001"_s}, false,
       {{}, Event::HisCallAndMyExchange}},
      {"thanks with the exchange copied", *answered, {Intent::Tu, {}, {}}, true, {{}, Event::Submit}},
      {"thanks correcting the call", *answered, {Intent::Tu, u"K1ABD"_s, {}}, true,
       {u"K1ABD"_s, Event::Submit}},
      {"thanks before the exchange is copied", *answered, {Intent::Tu, {}, {}}, false, {{}, Event::Tu}},
      {"thanks while a station calls", *calling, {Intent::Tu, {}, {}}, true, {{}, Event::Tu}},
      {"CQ", *answered, {Intent::Cq, {}, {}}, false, {{}, Event::Cq}},
      {"again", *asking, {Intent::Again, {}, {}}, false, {{}, Event::Agn}},
      {"nothing understood", *calling, {}, false, {{}, std::nullopt}},
      {"pouncing with the own call", *listening, {Intent::MyCall, {}, {}, true}, false, {{}, Event::Submit}},
      {"pouncing with both calls", *listening, {Intent::HisCall, u"K1ABC"_s, {}, true}, false,
       {u"K1ABC"_s, Event::Submit}},
      {"the running station's call alone", *listening, {Intent::HisCall, u"K1ABC"_s, {}}, false,
       {u"K1ABC"_s, std::nullopt}},
      {"the report after the station's answer", *pounced, {Intent::Exchange, {}, u"59 001"_s}, true,
       {{}, Event::Submit}},
  };
  for (const auto& c : cases) {
    const SpokenCommand command = spokenCommand(c.contact, c.state, c.exchangeTyped);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label tells
    // which row failed.
    EXPECT_EQ(command.call, c.command.call) << c.what;
    EXPECT_EQ(command.event, c.command.event) << c.what;
  }
}

TEST(SpokenCommand, SpokenKeysReadBackAndTypedOnesAreNotTakenForThem) {
  for (const Event event : {Event::Submit, Event::HisCall, Event::Cq, Event::HisCallAndMyExchange}) {
    EXPECT_EQ(spokenKeyFromName(spokenKeyName(event)), event) << operationEventName(event);
    // The plain name of the same event must be refused, or a typed key in the event log would read
    // back as a spoken one.
    EXPECT_EQ(spokenKeyFromName(QString::fromLatin1(operationEventName(event))), std::nullopt);
  }
  // Pins the literal spelling, since the round trip above would still pass if both functions
  // changed together.
  EXPECT_EQ(spokenKeyName(Event::Submit), u"spoken:submit"_s);
  // The prefix alone is not enough; the rest must name a known key.
  EXPECT_EQ(spokenKeyFromName(u"spoken:nothing"_s), std::nullopt);
}

}  // namespace
}  // namespace voxpile
