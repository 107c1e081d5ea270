// Voice mode: the operator holds the push-to-talk key and speaks the contact's transmissions. While
// the key is down the microphone is open; when it is let go the utterance is recognised (off the
// event loop) and what was said drives the running contact as the keys would.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "audio/audio_capture.h"
#include "audio/speech_recognizer.h"

class QKeyEvent;

namespace voxpile {

class AppSettings;
class ContestManager;
class DxccManager;

class VoiceModeManager : public QObject {
  Q_OBJECT

 public:
  using CaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;
  using RecognizerFactory = std::function<QCoro::Task<std::unique_ptr<SpeechRecognizer>>()>;

  // The longest utterance kept; the rest of a longer one is not heard.
  static constexpr int kLongestUtteranceMs = 15'000;

  struct Services {
    AppSettings& settings;
    ContestManager& manager;
    const DxccManager& dxcc;
    // The microphone; SDL's default input when none is given.
    CaptureFactory makeCapture;
    // The recogniser; the installed model when none is given.
    RecognizerFactory makeRecognizer;
  };

  // Follows the stored voice-mode switch from the start. The services must outlive it.
  explicit VoiceModeManager(Services services, QObject* parent = nullptr);
  ~VoiceModeManager() override;

  bool isOn() const { return on_; }
  // Switches voice mode on (the recogniser starts in the background) or off, and stores it.
  void setOn(bool on);
  // True once the recogniser has loaded and can take an utterance.
  bool isReady() const { return recognizer_ != nullptr && grammarSet_; }
  bool isListening() const { return capture_ && capture_->isCapturing(); }
  // Milliseconds the microphone has heard of the utterance being spoken; 0 while not listening.
  int listenedMs() const { return isListening() ? capture_->capturedMs() : 0; }

  // The push-to-talk key went down or up; what the key filter calls, and what tests call.
  void pressPushToTalk();
  void releasePushToTalk();
  // Recognises `pcm` (16-bit mono at `sampleRate`) as one utterance and acts on it: what a
  // release of the key does with what the microphone heard.
  QCoro::Task<void> recognise(QByteArray pcm, int sampleRate);

 signals:
  // What the station "heard": "Listening..." while the key is held, then the recognised words
  // (or that nothing was understood). Empty clears the line.
  void heardText(const QString& text);
  // Voice mode was switched off because the microphone or the recogniser cannot work; `reason`
  // says why in a sentence for the operator.
  void failed(const QString& reason);
  // The switch changed (by setOn or by a failure).
  void onChanged(bool on);
  // An utterance was recognised and acted on (or found to mean nothing).
  void recognised(const QStringList& words);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> startRecognizer();
  QCoro::Task<void> useGrammar();
  void fail(const QString& reason);
  void onKey(const QKeyEvent& event);

  Services services_;
  bool on_ = false;
  bool keyHeld_ = false;
  bool starting_ = false;
  bool grammarSet_ = false;
  // Bumped when voice mode goes off: a recogniser that finishes loading after that is dropped.
  int generation_ = 0;
  std::unique_ptr<AudioCapture> capture_;
  std::unique_ptr<SpeechRecognizer> recognizer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The line shown under the entry fields for what was heard: the words as the station heard
// them, the callsign and report upper case ("K1ABC five nine 023" reads "K1ABC 59 023").
QString heardLine(const QStringList& words, const SpokenContact& contact);

}  // namespace voxpile
