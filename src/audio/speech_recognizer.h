// Offline recognition of what the operator says during a contact, with a closed grammar.
//
// The decoder lives on a worker thread of its own: loading the model, compiling a grammar,
// gathering (and resampling) the audio and decoding all run there, in the order they were asked
// for, and the results come back on the event loop as values. An utterance is decoded whole when
// it ends.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <stdexcept>

#include "audio/speech_grammar.h"
#include "audio/speech_words.h"

namespace voxpile {

// The recogniser cannot start or run; what() is the message for the operator and the log, and
// begins "Speech recognition is unavailable: ".
class SpeechUnavailableError : public std::runtime_error {
 public:
  explicit SpeechUnavailableError(const QString& reason);
};

// Where the acoustic model and its pronunciation dictionary are.
struct SpeechModelPaths {
  QString acousticModel;  // the folder holding mdef, means, variances, ...
  QString dictionary;     // the pronunciation dictionary file

  // The US English model where its package installed it (found when the program was built).
  static SpeechModelPaths installed();
};

struct SpeechRecognition {
  QStringList words;  // what was heard, lower case, in order; empty when nothing was
  SpokenContact contact;
};

class SpeechRecognizer {
 public:
  static constexpr int kModelSampleRate = 16000;
  static constexpr int kClipSampleRate = 24000;

  // Loads the model off the event loop. Throws SpeechUnavailableError when a file of the model
  // is missing or the decoder does not start.
  static QCoro::Task<std::unique_ptr<SpeechRecognizer>> create(
      SpeechModelPaths paths = SpeechModelPaths::installed());
  // Waits for the decoder's pending work, then frees it.
  ~SpeechRecognizer();
  SpeechRecognizer(const SpeechRecognizer&) = delete;
  SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

  // Listens with `grammar` from the next utterance on (words the dictionary lacks are added
  // first). Throws SpeechUnavailableError when the grammar cannot be used.
  QCoro::Task<void> setGrammar(SpeechGrammar grammar);

  // Opens an utterance of 16-bit mono PCM at `sampleRate` (16000, or 24000 which is resampled);
  // an utterance still open is dropped. Throws std::invalid_argument for another rate.
  void beginUtterance(int sampleRate);
  // Adds little-endian 16-bit samples to the open utterance (ignored when none is open); a
  // trailing odd byte is dropped.
  void feed(const QByteArray& pcm);
  // Closes the utterance and gives what was said and what it means for the contact. Throws
  // SpeechUnavailableError when decoding failed (or no grammar was set), std::logic_error when no
  // utterance is open.
  QCoro::Task<SpeechRecognition> endUtterance();

 private:
  struct Decoder;

  explicit SpeechRecognizer(std::shared_ptr<Decoder> decoder);

  // One thread: the decoder is not thread-safe, and its work runs in the order it was asked.
  std::unique_ptr<QThreadPool> pool_;
  std::shared_ptr<Decoder> decoder_;
  bool utteranceOpen_ = false;
};

}  // namespace voxpile
