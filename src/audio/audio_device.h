// Where the mixer's output goes: the sound card through SDL2, or nowhere.
#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

namespace voxpile {

class Mixer;

class AudioDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Starts pulling the mixer; throws AudioDeviceError when the output cannot be opened. The mixer
  // must outlive the device or close().
  virtual void open(Mixer& mixer) = 0;
  // Stops pulling; the mixer is not touched afterwards. Safe to call more than once.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Frames per buffer the device pulls at once, and its rate; 0 while closed.
  virtual int bufferFrames() const = 0;
  virtual int sampleRate() const = 0;
};

// The sound card through SDL2's audio callback: 48 kHz stereo floats, at most 512 frames a buffer.
// The driver is SDL's choice (SDL_AUDIODRIVER picks one, "disk" writes to a file).
std::unique_ptr<AudioDevice> makeSdlAudioDevice();
// Pulls the mixer in real time on its own thread and drops the samples, so clips still end on
// time when there is no sound card.
std::unique_ptr<AudioDevice> makeNullAudioDevice();

}  // namespace voxpile
