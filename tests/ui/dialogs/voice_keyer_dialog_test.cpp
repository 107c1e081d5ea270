// The voice keyer dialog: recording through the real capture path (SDL's disk driver reading a
// spoken file), playing back and clearing, and every failure said in words.
#include "ui/dialogs/voice_keyer_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "audio/audio_player.h"
#include "audio/keyer_clip.h"
#include "contest_run/contest_data_manager.h"
#include "support/session_harness.h"
#include "support/scoped_env.h"
#include "ui/widgets/themed_application.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// The macro must expand to a string literal, because the path is joined from adjacent literals at
// compile time.
const char* const kSpeech = VOXPILE_SOURCE_DIR "/tests/audio/fixtures/cq_contest_24k_s16le.raw";

using testing::ScopedEnv;

// A microphone that is refused as the sound system refuses one.
class RefusedCapture final : public AudioCapture {
 public:
  explicit RefusedCapture(AudioCaptureError::Reason reason) : reason_(reason) {}
  // Throwing from start() takes the dialog down its failure path without any sound hardware; the
  // other methods report a capture that never began.
  void start(int) override { throw AudioCaptureError(reason_, u"Refused for the test."_s); }
  QByteArray stop() override { return {}; }
  bool isCapturing() const override { return false; }
  float level() const override { return 0.0f; }
  int capturedMs() const override { return 0; }

 private:
  AudioCaptureError::Reason reason_;
};

// Opens the dialog over the session harness and keeps hold of the capture it makes, so that tests
// can wait on the amount of sound recorded instead of on the clock.
class VoiceKeyerDialogTest : public ::testing::Test {
 protected:
  // Recordings are kept on disk in the standard store, so one left behind would make a later test
  // find a row already recorded.
  void TearDown() override { QDir(VoiceKeyerStore::standard().root()).removeRecursively(); }

  // The dialog over the harness's services; captures go through SDL unless `capture` is given.
  std::unique_ptr<VoiceKeyerDialog> open(
      std::function<std::unique_ptr<AudioCapture>()> capture = {}) {
    VoiceKeyerServices services{h.settings(), h.data().dxccManager(), h.audioLoader(),
                                h.player()};
    services.makeCapture = capture ? std::move(capture) : [this] {
      std::unique_ptr<AudioCapture> made = makeSdlAudioCapture();
      // Ownership goes to the dialog and this is only a borrowed pointer. The tests read it while
      // a recording runs, and it must not be used once the dialog may have released the capture.
      live = made.get();
      return made;
    };
    auto dialog = std::make_unique<VoiceKeyerDialog>(std::move(services));
    dialog->show();
    // Opening starts work that finishes later, so the rows are not looked at until the dialog is
    // no longer busy.
    EXPECT_TRUE(settled(*dialog));
    return dialog;
  }
  bool settled(VoiceKeyerDialog& dialog) {
    // The wait runs the event loop, which lets queued results arrive, and gives up after 10
    // seconds.
    return QTest::qWaitFor([&] { return !dialog.isBusy(); }, 10000);
  }
  // Presses Record, waits until `ms` were heard and presses Stop.
  void recordFor(VoiceKeyerDialog& dialog, KeyerMessage message, int ms) {
    // One button both starts and stops a recording. A failed ASSERT in this helper leaves only the
    // helper, so the calling test still goes on.
    QTest::mouseClick(dialog.row(message).record, Qt::LeftButton);
    ASSERT_TRUE(dialog.isRecording()) << dialog.message().toStdString();
    EXPECT_EQ(dialog.row(message).record->text(), u"Stop"_s);
    // Counts captured sound rather than elapsed time, so a slow start of the device does not
    // shorten the recording.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->capturedMs() >= ms; }, 30000));
    QTest::mouseClick(dialog.row(message).record, Qt::LeftButton);
    EXPECT_FALSE(dialog.isRecording());
    ASSERT_TRUE(settled(dialog));
  }

  const ThemedApplication themed;
  SessionHarness h;  // CQ WPX for W1AW
  AudioCapture* live = nullptr;
};

TEST_F(VoiceKeyerDialogTest, ListsTheFixedMessagesWithTheirKeysAndWords) {
  const std::unique_ptr<VoiceKeyerDialog> dialog = open();
  EXPECT_EQ(dialog->title(), u"Voice keyer"_s);
  // There is no row for F5: that key belongs to the worked station's callsign, which is not a
  // fixed message.
  ASSERT_EQ(dialog->rows().size(), 7);
  const struct {
    KeyerMessage message;
    QString key;
    QString hint;
  } expected[] = {
      {KeyerMessage::Cq, u"F1"_s, u"CQ contest, W1AW, contest\u201D"_s},
      {KeyerMessage::Exchange, u"F2"_s, u"59\u201D; the serial number is spoken after it"_s},
      {KeyerMessage::Tu, u"F3"_s, u"Thank you, QRZ?\u201D"_s},
      {KeyerMessage::MyCall, u"F4"_s, u"W1AW\u201D"_s},
      {KeyerMessage::B4, u"F6"_s, u"Worked before\u201D"_s},
      {KeyerMessage::Agn, u"F7"_s, u"Again?\u201D"_s},
      {KeyerMessage::Nil, u"F8"_s, u"Sorry, not in log\u201D"_s},
  };
  // The expected hints include the closing quotation mark, so the phrase has to end there: W1AW
  // followed by more letters would not match.
  for (const auto& e : expected) {
    const VoiceKeyerDialog::Row& row = dialog->row(e.message);
    EXPECT_EQ(row.key->text(), e.key);
    EXPECT_TRUE(row.hint->text().startsWith(u"Say \u201C%1"_s.arg(e.hint)))
        << row.hint->text().toStdString();
    EXPECT_EQ(row.status->text(), u"Generated"_s);
    EXPECT_TRUE(row.record->isEnabled());
    EXPECT_FALSE(row.play->isEnabled());
    EXPECT_FALSE(row.clear->isEnabled());
  }
  // A fixed exchange is said whole; the keys follow the bindings.
  h.settings().setContestId(u"CQ-WW-SSB"_s);
  // CQ and NIL swap keys, so the bindings stay distinct. A second dialog is then opened to show
  // the new contest and keys.
  h.settings().setKeyBinding(u"cq"_s, u"F8"_s);
  h.settings().setKeyBinding(u"no-copy"_s, u"F1"_s);
  const std::unique_ptr<VoiceKeyerDialog> again = open();
  EXPECT_TRUE(again->row(KeyerMessage::Exchange).hint->text().startsWith(u"Say \u201C59 0"_s))
      << again->row(KeyerMessage::Exchange).hint->text().toStdString();
  EXPECT_EQ(again->row(KeyerMessage::Cq).key->text(), u"F8"_s);
  EXPECT_EQ(again->row(KeyerMessage::Nil).key->text(), u"F1"_s);
}

TEST_F(VoiceKeyerDialogTest, ARecordingIsTrimmedLevelledStoredPlayedAndCleared) {
  // The driver and its input file are chosen through the environment, so both must be set before
  // Record opens the device.
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", kSpeech);
  const std::unique_ptr<VoiceKeyerDialog> dialog = open();
  QTest::mouseClick(dialog->row(KeyerMessage::Cq).record, Qt::LeftButton);
  ASSERT_TRUE(dialog->isRecording());
  // While one row records, the others are locked; its own button stays usable because it is now
  // Stop.
  for (const VoiceKeyerDialog::Row& row : dialog->rows()) {
    if (row.message != KeyerMessage::Cq) {
      EXPECT_FALSE(row.record->isEnabled());
    }
  }
  int loudest = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The peak is gathered on every poll, since a single reading at the end could fall into
        // the silence after the words.
        loudest = std::max(loudest, dialog->levelMeter().value());
        return live->capturedMs() >= 2700;
      },
      30000));
  EXPECT_GT(loudest, 20) << "the meter moved with the words";
  QTest::mouseClick(dialog->row(KeyerMessage::Cq).record, Qt::LeftButton);
  ASSERT_TRUE(settled(*dialog));
  EXPECT_EQ(dialog->message(), QString());

  // Read back from the store rather than from the dialog, which proves that the recording reached
  // the disk.
  const std::optional<QByteArray> stored =
      VoiceKeyerStore::standard().loadSync(u"W1AW"_s, KeyerMessage::Cq);
  ASSERT_TRUE(stored.has_value());
  // The spoken words without the half seconds of silence around them, as loud as the generated CQ.
  EXPECT_GT(pcmDurationMs(*stored), 900);
  // At least 2700 ms were captured, so a clip under 1800 ms means that 900 ms or more were cut
  // away.
  EXPECT_LT(pcmDurationMs(*stored), 1800);
  const double generated = pcmRms(h.operatorClip({u"CQ.wav"_s, u"W1AW"_s}));
  // The level may differ by 2 percent either way: a generated RMS of 1000 would allow 980 to 1020.
  EXPECT_NEAR(pcmRms(*stored), generated, generated * 0.02);
  const VoiceKeyerDialog::Row& cq = dialog->row(KeyerMessage::Cq);
  EXPECT_TRUE(cq.status->text().startsWith(u"Recorded, 1."_s)) << cq.status->text().toStdString();
  EXPECT_TRUE(cq.play->isEnabled());

  // Sounds heard so far are counted first, so the wait below ends only when something new has
  // played.
  const qsizetype heard = h.heard().size();
  QTest::mouseClick(cq.play, Qt::LeftButton);
  ASSERT_TRUE(settled(*dialog));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        h.settle();
        return h.heard().size() > heard;
      },
      10000));
  // Sample for sample the stored clip: playback adds no further processing.
  EXPECT_EQ(h.heard().last().pcm, *stored);

  QTest::mouseClick(cq.clear, Qt::LeftButton);
  ASSERT_TRUE(settled(*dialog));
  EXPECT_EQ(cq.status->text(), u"Generated"_s);
  // Clearing must delete the stored recording and not merely reset the label.
  EXPECT_FALSE(VoiceKeyerStore::standard().loadSync(u"W1AW"_s, KeyerMessage::Cq).has_value());
  dialog->accept();
  EXPECT_TRUE(h.player().isStopped()) << "the player the dialog started is stopped again";
}

TEST_F(VoiceKeyerDialogTest, SilenceIsRefusedAndNothingIsStored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile silence(dir.filePath(u"silence.raw"_s));
  ASSERT_TRUE(silence.open(QIODevice::WriteOnly));
  // One second of 16-bit silence at 24 kHz, 48000 bytes, which is more than the 600 ms recorded
  // below.
  silence.write(QByteArray(24000 * 2, '\0'));
  // Closing flushes the data, so the capture finds the complete file when it opens it by name.
  silence.close();
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", QFile::encodeName(silence.fileName()));
  const std::unique_ptr<VoiceKeyerDialog> dialog = open();
  recordFor(*dialog, KeyerMessage::Tu, 600);
  EXPECT_TRUE(dialog->message().startsWith(u"Nothing was heard"_s)) << dialog->message().toStdString();
  EXPECT_EQ(dialog->row(KeyerMessage::Tu).status->text(), u"Generated"_s);
  EXPECT_FALSE(VoiceKeyerStore::standard().loadSync(u"W1AW"_s, KeyerMessage::Tu).has_value());
}

TEST_F(VoiceKeyerDialogTest, AMicrophoneThatCannotBeUsedIsSaidInASentence) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    // The block limits the disk driver to this one case. Its locals go in reverse order, so the
    // dialog is destroyed before the environment is restored.
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    // The file is never created, so opening the device fails.
    const ScopedEnv input("SDL_DISKAUDIOFILEIN", QFile::encodeName(dir.filePath(u"none.raw"_s)));
    const std::unique_ptr<VoiceKeyerDialog> dialog = open();
    QTest::mouseClick(dialog->row(KeyerMessage::Cq).record, Qt::LeftButton);
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_TRUE(dialog->message().startsWith(u"The microphone could not be opened ("_s))
        << dialog->message().toStdString();
    // A failed start must undo the recording state: the button says Record again and the other
    // rows are not left locked.
    EXPECT_EQ(dialog->row(KeyerMessage::Cq).record->text(), u"Record"_s);
    EXPECT_TRUE(dialog->row(KeyerMessage::Tu).record->isEnabled());
  }
  for (const auto reason :
       {AudioCaptureError::Reason::NoMicrophone, AudioCaptureError::Reason::PermissionDenied}) {
    const std::unique_ptr<VoiceKeyerDialog> dialog =
        open([reason] { return std::make_unique<RefusedCapture>(reason); });
    QTest::mouseClick(dialog->row(KeyerMessage::Agn).record, Qt::LeftButton);
    EXPECT_FALSE(dialog->isRecording());
    // For both reasons the exception's own sentence is shown unchanged, without the opening words
    // used for a device that fails to open.
    EXPECT_EQ(dialog->message(), u"Refused for the test."_s);
  }
}

TEST_F(VoiceKeyerDialogTest, WithoutACallsignNothingCanBeRecorded) {
  // Recordings are stored under the station callsign, so without one there is nothing to file them
  // under.
  h.settings().setStationCallsign(QString());
  const std::unique_ptr<VoiceKeyerDialog> dialog = open();
  // The label is looked up by object name, so renaming it in the dialog means changing it here
  // too.
  EXPECT_TRUE(dialog->findChild<QLabel*>(u"keyerIntro"_s)->text().startsWith(
      u"Enter your station callsign"_s));
  for (const VoiceKeyerDialog::Row& row : dialog->rows()) EXPECT_FALSE(row.record->isEnabled());
}

}  // namespace
}  // namespace voxpile
