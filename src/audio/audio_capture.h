// The microphone: SDL2's capture from the default input device, as 24 kHz mono 16-bit PCM.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

namespace voxpile {

// Why the microphone cannot be used; what() says it in a sentence the operator can act on.
class AudioCaptureError : public std::runtime_error {
 public:
  enum class Reason { NoMicrophone, OpenFailed, PermissionDenied };
  AudioCaptureError(Reason reason, const QString& sentence)
      : std::runtime_error(sentence.toStdString()), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

class AudioCapture {
 public:
  virtual ~AudioCapture() = default;

  // Opens the default microphone and starts taking samples; throws AudioCaptureError. Samples
  // are kept up to `maxMs`; later ones are dropped (isFull() tells).
  virtual void start(int maxMs) = 0;
  // Closes the microphone and hands over what it heard; empty when it was not started.
  virtual QByteArray stop() = 0;
  virtual bool isCapturing() const = 0;
  // The peak of the latest buffer heard, 0 to 1; for a level meter, read from the event loop.
  virtual float level() const = 0;
  // Milliseconds heard so far.
  virtual int capturedMs() const = 0;
  bool isFull() const { return isCapturing() && capturedMs() >= maxMs_; }

 protected:
  int maxMs_ = 0;
};

// The default capture device through SDL (SDL_AUDIODRIVER picks the driver; "disk" reads samples
// in this format from the file SDL_DISKAUDIOFILEIN names).
std::unique_ptr<AudioCapture> makeSdlAudioCapture();

}  // namespace voxpile
