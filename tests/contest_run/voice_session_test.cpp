// Contacts worked by voice through the real engine: spoken fixtures recognised by the real
// recogniser drive the session as the keys would, are recorded as spoken inputs and replay; the
// microphone is SDL's real capture, fed from a file by its disk driver.
#include "contest_run/voice_mode_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "audio/wav.h"
#include "contest_run/push_to_talk_key.h"
#include "contest_run/session_file_replay.h"
#include "settings/app_settings.h"
#include "support/exported_session.h"
#include "support/scoped_env.h"
#include "support/scripted_operator.h"
#include "support/single_call_states.h"
#include "support/wait.h"
#include "training/operator_input_event.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ScopedEnv;

const QString kFixtures = QStringLiteral(VOXPILE_SOURCE_DIR "/tests/audio/speech_fixtures/");
// "CQ contest" as SDL's disk driver reads a microphone: 24 kHz mono 16-bit.
const char* const kSpokenCq = VOXPILE_SOURCE_DIR "/tests/audio/fixtures/cq_contest_24k_s16le.raw";
// The operator of the spoken fixtures.
const QString kStation = u"DL2XYZ"_s;

QByteArray spoken(const QString& name) {
  QFile wav(kFixtures + name + u".wav"_s);
  if (!wav.open(QIODevice::ReadOnly)) throw std::runtime_error("no fixture " + name.toStdString());
  return wavToPcmSync(wav.readAll());
}

SessionHarness::Options calledBy(const QString& callsign) {
  return {.stationCallsign = kStation, .callsignPool = QStringList{callsign}};
}

// Voice mode switched on for the harness, with the recogniser loaded.
std::unique_ptr<VoiceModeManager> voiceMode(SessionHarness& h,
                                            VoiceModeManager::RecognizerFactory recognizer = {}) {
  auto voice = std::make_unique<VoiceModeManager>(VoiceModeManager::Services{
      h.settings(), h.manager(), h.session().dxcc(), {}, std::move(recognizer)});
  voice->setOn(true);
  // The model loads on the recogniser's own thread.
  EXPECT_TRUE(QTest::qWaitFor([&] { return voice->isReady() || !voice->isOn(); }, 60'000));
  return voice;
}

// Presses RUN and waits until the first station has been heard.
bool startAndAwaitStation(SessionHarness& h, const VoiceModeManager& voice) {
  if (!voice.isReady()) return false;
  ScriptedOperator op(h);
  h.start();
  return op.awaitStation();
}

void say(SessionHarness& h, VoiceModeManager& voice, const QString& fixture) {
  waitOrThrow(voice.recognise(spoken(fixture), 16000));
  h.settle();
}

template <typename State>
bool awaitHeardIn(SessionHarness& h, qsizetype heardBefore) {
  return h.advanceUntil(
      [&] {
        return stateAs<State>(h.state().get()) != nullptr && h.heard().size() > heardBefore &&
               h.player().isIdle();
      },
      30'000);
}

QStringList recordedKeys(SessionHarness& h) {
  QStringList keys;
  for (const EventLogTableData& row : h.eventRows(h.runId())) {
    if (row.eventType != OperatorInputEvent::kKeyType) continue;
    keys.append(OperatorInputEvent::decode(row.payload).name());
  }
  return keys;
}

TEST(VoiceSession, AContactSpokenWithTheReportIsLoggedRecordedAsSpokenAndVerifies) {
  SessionHarness h(calledBy(u"K1ABC"_s));
  const auto voice = voiceMode(h);
  QSignalSpy lines(voice.get(), &VoiceModeManager::heardText);
  ASSERT_TRUE(startAndAwaitStation(h, *voice));
  const QString exchange = h.answers().last().exchange();

  // "Kilo One Alfa Bravo Charlie, you're five nine zero two three": the call with the report.
  qsizetype mark = h.heard().size();
  say(h, *voice, u"call_report_k1abc"_s);
  EXPECT_EQ(h.callField().text(), u"K1ABC"_s);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_THAT(lines.last().at(0).toString().toStdString(), HasSubstr("K1ABC 59 023"));
  ASSERT_TRUE(awaitHeardIn<WaitingSubmitMyExchange>(h, mark));
  // Only the station's answer was heard: the operator's report went out by voice.
  EXPECT_EQ(h.heard().size(), mark + 1);
  EXPECT_EQ(h.rstField().text(), u"59"_s);

  // The operator copies the exchange, then says "thank you".
  h.keys().type(exchange);
  const auto answering = h.state();
  mark = h.heard().size();
  say(h, *voice, u"thank_you"_s);
  // Logged, then the next station calls (or, with no station left in the pool, the session ends).
  ASSERT_TRUE(h.advanceUntil(
      [&] {
        return !h.isRunning() ||
               (stateAs<WaitingSubmitCall>(h.state().get()) != nullptr && h.state() != answering);
      },
      30'000));
  const QList<QsoTableData> rows = h.qsos();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].callsign, u"K1ABC"_s);
  EXPECT_EQ(rows[0].callsign, rows[0].callsignCorrect);
  EXPECT_EQ(rows[0].exchange, rows[0].exchangeCorrect);
  // The thanks were spoken: the generated TU is not played after them.
  const QByteArray tu = h.operatorClip({u"TU_QRZ.wav"_s});
  for (qsizetype i = mark; i < h.heard().size(); ++i) EXPECT_NE(h.heard()[i].pcm, tu) << i;

  const QStringList keys = recordedKeys(h);
  EXPECT_EQ(keys.count(u"spoken:submit"_s), 2) << keys.join(u' ').toStdString();
  EXPECT_THAT(keys, Not(Contains(u"submit"_s)));
  // The replay of the exported session, as verification runs it, works the same contact again.
  const SessionFile file = exportSession(h);
  SessionHarness again(calledBy(u"K1ABC"_s));
  const ReplayedSession replayed = replaySessionFile(again.session(), file);
  ASSERT_EQ(replayed.contacts.size(), 1);
  EXPECT_EQ(replayed.contacts[0].callsign, rows[0].callsign);
  EXPECT_EQ(replayed.contacts[0].exchange, rows[0].exchange);
  EXPECT_EQ(replayed.score, h.reviews().last().score());
}

TEST(VoiceSession, ACallAloneIsConfirmedAndTheReportAskedForThenSent) {
  SessionHarness h(calledBy(u"JA1XYZ"_s));
  const auto voice = voiceMode(h);
  ASSERT_TRUE(startAndAwaitStation(h, *voice));
  qsizetype mark = h.heard().size();
  say(h, *voice, u"call_ja1xyz"_s);  // "Juliett Alfa One X-ray Yankee Zulu"
  ASSERT_TRUE(awaitHeardIn<HeAskForExchange>(h, mark));
  EXPECT_EQ(h.callField().text(), u"JA1XYZ"_s);
  mark = h.heard().size();
  say(h, *voice, u"report_serial"_s);  // "five nine zero one four"
  ASSERT_TRUE(awaitHeardIn<WaitingSubmitMyExchange>(h, mark));
  EXPECT_EQ(recordedKeys(h), (QStringList{u"spoken:hisCall"_s, u"spoken:exch"_s}));
}

TEST(VoiceSession, ACallHeardWrongGetsTheStationsCorrection) {
  SessionHarness h(calledBy(u"K1ABD"_s));
  const auto voice = voiceMode(h);
  ASSERT_TRUE(startAndAwaitStation(h, *voice));
  const qsizetype mark = h.heard().size();
  say(h, *voice, u"call_report_k1abc"_s);
  ASSERT_TRUE(awaitHeardIn<WaitingSubmitMyExchange>(h, mark));
  // The call stays as it was heard; the station answers with its own call and its exchange.
  EXPECT_EQ(h.callField().text(), u"K1ABC"_s);
  const auto* answered = stateAs<WaitingSubmitMyExchange>(h.state().get());
  ASSERT_NE(answered, nullptr);
  const auto* correction = std::get_if<PlayCallExchange>(&answered->audioPlayType);
  ASSERT_NE(correction, nullptr);
  EXPECT_EQ(correction->call, u"K1ABD"_s);
}

TEST(VoiceSession, PushToTalkRecordsFromTheMicrophoneAndActsOnRelease) {
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", kSpokenCq);
  SessionHarness h;
  const auto voice = voiceMode(h);
  QSignalSpy recognised(voice.get(), &VoiceModeManager::recognised);
  ASSERT_TRUE(startAndAwaitStation(h, *voice));

  // The left Ctrl is not the bound key; the right one opens the microphone while it is held.
  const auto ctrl = [&](QEvent::Type type, quint32 keysym) {
    QKeyEvent event(type, Qt::Key_Control, Qt::ControlModifier, 0, keysym, 0);
    QCoreApplication::sendEvent(h.callField().window()->windowHandle(), &event);
  };
  ctrl(QEvent::KeyPress, 0xffe3);
  EXPECT_FALSE(voice->isListening());
  ctrl(QEvent::KeyRelease, 0xffe3);
  ctrl(QEvent::KeyPress, 0xffe4);
  ASSERT_TRUE(voice->isListening());
  QFile fed(QString::fromUtf8(kSpokenCq));
  const qint64 fedMs = fed.size() / 48;
  // The disk driver reads at the pace of a real microphone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return voice->listenedMs() >= fedMs; }, 30'000));
  ctrl(QEvent::KeyRelease, 0xffe4);
  EXPECT_FALSE(voice->isListening());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recognised.isEmpty(); }, 30'000));
  EXPECT_EQ(recognised.first().at(0).toStringList(), (QStringList{u"cq"_s, u"contest"_s}));
  // The station calls again after the spoken CQ, and the input is in the event log.
  h.advance(2'000);
  EXPECT_EQ(recordedKeys(h), (QStringList{u"spoken:cq"_s}));
}

TEST(VoiceSession, AMicrophoneOrRecogniserThatCannotStartTurnsVoiceModeOffSayingWhy) {
  QTemporaryDir dir;
  {
    SessionHarness h;
    const QString missing = dir.filePath(u"none"_s);
    VoiceModeManager voice({h.settings(), h.manager(), h.session().dxcc(), {}, [missing] {
                              return SpeechRecognizer::create({missing, missing + u"/dict"_s});
                            }});
    QSignalSpy failed(&voice, &VoiceModeManager::failed);
    voice.setOn(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 30'000));
    EXPECT_FALSE(voice.isOn());
    EXPECT_FALSE(h.settings().voiceMode());
    EXPECT_THAT(failed.first().at(0).toString().toStdString(),
                HasSubstr("Speech recognition is unavailable: the speech model is missing"));
  }
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", dir.filePath(u"no-microphone.raw"_s).toUtf8());
  SessionHarness h;
  const auto voice = voiceMode(h);
  ASSERT_TRUE(voice->isReady());
  QSignalSpy failed(voice.get(), &VoiceModeManager::failed);
  h.start();
  voice->pressPushToTalk();
  EXPECT_FALSE(voice->isOn());
  EXPECT_FALSE(h.settings().voiceMode());
  ASSERT_EQ(failed.size(), 1);
  const std::string why = failed.first().at(0).toString().toStdString();
  EXPECT_THAT(why, HasSubstr("The microphone could not be opened ("));
  EXPECT_THAT(why, Not(HasSubstr("generated messages"))) << "the keyer's words are left out";
}

TEST(PushToTalkKey, TellsTheBoundKeyFromItsNeighbours) {
  const struct {
    int key;
    quint32 keysym;
    const char* bound;
    bool matches;
  } cases[] = {
      {Qt::Key_Control, 0xffe4, "Right Ctrl", true},
      {Qt::Key_Control, 0xffe3, "Right Ctrl", false},
      {Qt::Key_Control, 0xffe3, "Left Ctrl", true},
      {Qt::Key_AltGr, 0xfe03, "Right Alt", true},
      {Qt::Key_Alt, 0xffe9, "Right Alt", false},
      {Qt::Key_F9, 0xffc6, "F9", true},
      {Qt::Key_F1, 0xffbe, "F9", false},
  };
  for (const auto& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, 0, c.keysym, 0);
    EXPECT_EQ(isPushToTalkKey(event, QString::fromLatin1(c.bound)), c.matches) << c.bound << " " << c.key;
  }
  // A stored name that is no push-to-talk key (a contact key among them) falls back to the default.
  EXPECT_EQ(usablePushToTalkKey(u"F1"_s), u"Right Ctrl"_s);
  EXPECT_EQ(usablePushToTalkKey(u"Scroll Lock"_s), u"Scroll Lock"_s);
}

}  // namespace
}  // namespace voxpile
