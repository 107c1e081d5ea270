// The review's play controls: a contact whose sound was kept plays again through the
// application's sound output exactly as it was heard, a second click stops it, playing another
// contact stops the first, and a contact (or a whole session) without kept sound has no control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <numbers>

#include "audio/listen_again_player.h"
#include "audio/listen_recorder.h"
#include "audio/mixer_audio_engine.h"
#include "ui/frame/main_page.h"
#include "ui/review/review_fixture.h"
#include "ui/review/training_review_overlay.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kRate = 48000;
constexpr int kBuffer = 480;

// A clip of `ms` of a tone at `hz`, PCM as the mixer takes it.
QByteArray tone(double hz, int ms) {
  QByteArray pcm;
  for (int i = 0; i < 24 * ms; ++i) {
    const auto sample = static_cast<qint16>(8000.0 * std::sin(2.0 * std::numbers::pi * hz * i / 24000.0));
    pcm.append(reinterpret_cast<const char*>(&sample), 2);
  }
  return pcm;
}

class ListenAgainOverlayTest : public ::testing::Test {
 protected:
  ListenAgainOverlayTest() {
    engine->initialize();
    window.resize(1280, 720);
    overlay = new TrainingReviewOverlay(cubit, f.s.settings, &f.exporter, f.s.scheduler);
    overlay->setListenAgainPlayer(&player);
    window.setReviewOverlay(overlay);
    overlay->hide();
    window.show();
  }

  // Renders `frames` as the sound card would pull them, keeping what was played.
  std::vector<float> pull(int frames) {
    std::vector<float> out;
    std::vector<float> buffer(kBuffer);
    for (int done = 0; done < frames; done += kBuffer) {
      engine->mixer().render(buffer.data(), kBuffer, 1, kRate);
      out.insert(out.end(), buffer.begin(), buffer.end());
    }
    f.settle([] { return true; });
    return out;
  }

  // A session of run `runId` in which K2XX and then DL1ABC call, each heard for half a second
  // over a bed, as the engine records it; their contacts are logged after each.
  void recordSession(const QString& runId) {
    ListenRecorder& recorder = *engine->listenRecorder();
    recorder.start();
    engine->setShaping(MixerShaping{});
    bed = engine->mixer().createSound(tone(90.0, 1000));
    recorder.noteSound(bed, tone(90.0, 1000), true);
    engine->mixer().play(bed, 0.2, true, MixerBus::Receiver);
    live = pull(kRate / 10);
    for (const auto& [call, hz] : {std::pair{u"K2XX"_s, 700.0}, std::pair{u"DL1ABC"_s, 1100.0}}) {
      recorder.noteCallers({call});
      segments.push_back(engine->createSegment(tone(hz, 500), MixerBus::Receiver));
      segments.back()->start();
      startFrames.append(qint64(live.size()));
      const std::vector<float> played = pull(kRate);
      live.insert(live.end(), played.begin(), played.end());
    }
    QList<EventLogTableData> rows = recorder.takeRows(runId);
    rows.append(recorder.finish(runId));
    // The session ends: its sounds fade out and go.
    for (auto& segment : segments) waitOrThrow(segment->dispose());
    engine->mixer().freeSound(bed);
    pull(kRate / 10);
    waitOrThrow(f.s.database().insertEvents(rows));
    f.log(runId, 1, u"K2XY"_s, u"K2XX"_s, u"015"_s, u"015"_s);
    f.log(runId, 2, u"DL1ABC"_s, u"DL1ABC"_s, u"7"_s, u"7"_s);
    // A station the recording never heard.
    f.log(runId, 3, u"JA1ZZ"_s, u"JA1ZZ"_s, u"9"_s, u"9"_s);
  }

  void show(const TrainingRunReview& review) {
    cubit.show(review);
    ASSERT_TRUE(f.settle([&] {
      return cubit.state().mistakesStatus != TrainingReviewState::Mistakes::Loading;
    }));
  }

  bool settleUntil(ListenAgainPlayer::Status status) {
    return f.settle([&] { return player.status() == status; });
  }

  ReviewFixture f;
  std::shared_ptr<MixerAudioEngine> engine = std::make_shared<MixerAudioEngine>();
  ListenAgainPlayer player{f.s.database(), engine};
  TrainingReviewCubit cubit{f.manager, f.s.database()};
  MainPage window;
  TrainingReviewOverlay* overlay = nullptr;
  MixerSoundHandle bed = 0;
  std::vector<std::unique_ptr<AudioSegment>> segments;
  std::vector<float> live;
  QList<qint64> startFrames;
};

TEST_F(ListenAgainOverlayTest, AContactPlaysAsItWasHeardAndASecondClickOrAnotherContactStopsIt) {
  recordSession(u"run-l"_s);
  show(ReviewFixture::review(u"run-l"_s, 3, 2));
  // The mistakes list offers the busted contact, the list of all contacts every kept one.
  QTest::mouseClick(overlay->mistakesButton(), Qt::LeftButton);
  const QList<ReviewMistake>& contacts = cubit.state().contacts;
  ASSERT_EQ(contacts.size(), 3);
  ASSERT_NE(overlay->playButton(contacts[0].id), nullptr);
  EXPECT_EQ(overlay->playButton(contacts[1].id), nullptr);  // right, so not a mistake
  QTest::mouseClick(overlay->contactsButton(), Qt::LeftButton);
  ASSERT_TRUE(overlay->contactsExpanded());
  EXPECT_FALSE(overlay->mistakesExpanded());
  QPushButton* first = overlay->playButton(contacts[0].id);
  QPushButton* second = overlay->playButton(contacts[1].id);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(overlay->playButton(contacts[2].id), nullptr);
  EXPECT_EQ(first->accessibleName(), u"Listen again to K2XX"_s);
  // From the toggles Tab goes through the list to its play controls, before the actions.
  QApplication::setActiveWindow(&window);
  overlay->contactsButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(overlay->contactsButton(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), first);
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), second);
  ReviewFixture::screenshot(window, u"review_listen_again.png"_s);

  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_TRUE(settleUntil(ListenAgainPlayer::Status::Playing));
  EXPECT_EQ(first->accessibleName(), u"Stop listening to K2XX"_s);
  // The card hears it exactly as the session played it.
  const std::vector<float> heard = pull(kRate / 2);
  ASSERT_TRUE(engine->mixer().isStreamPlaying());
  const qint64 from = startFrames[0];
  ASSERT_LE(from + qint64(heard.size()), qint64(live.size()));
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), live.begin() + from));

  // Another contact stops the first and plays its own.
  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_TRUE(settleUntil(ListenAgainPlayer::Status::Playing));
  EXPECT_EQ(player.key(), QString::number(contacts[1].id));
  EXPECT_EQ(first->accessibleName(), u"Listen again to K2XX"_s);
  const std::vector<float> next = pull(kBuffer * 4);
  EXPECT_TRUE(std::equal(next.begin(), next.end(), live.begin() + startFrames[1]));

  // A second click stops it: silence from the next buffer on (but for the receiver's faint
  // dying tail).
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(player.status(), ListenAgainPlayer::Status::Idle);
  EXPECT_FALSE(engine->mixer().isStreamPlaying());
  const std::vector<float> after = pull(kBuffer);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return std::abs(s) < 1e-6f; }));

  // Played to its end, it stops by itself and the control is ready again.
  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_TRUE(settleUntil(ListenAgainPlayer::Status::Playing));
  pull(kRate * 2);
  ASSERT_TRUE(settleUntil(ListenAgainPlayer::Status::Idle));
  EXPECT_EQ(second->accessibleName(), u"Listen again to DL1ABC"_s);
}

TEST_F(ListenAgainOverlayTest, ASessionWithoutKeptSoundShowsNoPlayControl) {
  f.log(u"run-old"_s, 12, u"K2XY"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  f.log(u"run-old"_s, 40, u"W1AW"_s, u"W1AW"_s, u"7"_s, u"7"_s);
  show(ReviewFixture::review(u"run-old"_s, 2, 1));
  QTest::mouseClick(overlay->contactsButton(), Qt::LeftButton);
  ASSERT_TRUE(overlay->contactsExpanded());
  for (const ReviewMistake& contact : cubit.state().contacts) {
    EXPECT_EQ(overlay->playButton(contact.id), nullptr);
  }
  EXPECT_TRUE(overlay->findChildren<QPushButton*>(u"listenAgain"_s).isEmpty());
}

}  // namespace
}  // namespace voxpile
