// The voice keyer dialog: the operator records their own CQ, exchange, TU and the other fixed
// messages for the station callsign, hears them back and clears them. A recorded message is sent
// in place of the generated one; nothing changes for a message left unrecorded.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "audio/audio_capture.h"
#include "audio/voice_keyer_store.h"
#include "ui/dialogs/settings_dialog.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace voxpile {

class AppSettings;
class AudioLoader;
class AudioPlayer;
class DxccManager;

struct VoiceKeyerServices {
  AppSettings& settings;
  const DxccManager& dxcc;
  // Loads the generated messages, whose loudness a recording is levelled to.
  AudioLoader& loader;
  // Plays a recording back; the dialog only opens while no session runs.
  AudioPlayer& player;
  VoiceKeyerStore store = VoiceKeyerStore::standard();
  std::function<std::unique_ptr<AudioCapture>()> makeCapture = &makeSdlAudioCapture;
};

class VoiceKeyerDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kContentWidth = 620;
  // How often the level meter follows the microphone.
  static constexpr int kMeterIntervalMs = 40;

  // One line of the dialog per message.
  struct Row {
    KeyerMessage message;
    QLabel* key;
    QLabel* hint;
    QLabel* status;
    QPushButton* record;
    QPushButton* play;
    QPushButton* clear;
  };

  // The services must outlive the dialog.
  explicit VoiceKeyerDialog(VoiceKeyerServices services, QWidget* parent = nullptr);
  ~VoiceKeyerDialog() override;

  const QList<Row>& rows() const { return rows_; }
  const Row& row(KeyerMessage message) const { return rows_.at(static_cast<int>(message)); }
  // The sentence about the last failure or refusal; empty when all went well.
  QString message() const;
  QProgressBar& levelMeter() const { return *meter_; }
  QPushButton& closeButton() const { return *close_; }
  bool isRecording() const { return recording_.has_value(); }
  // Done with the last save, clear or playback started from the dialog.
  bool isBusy() const { return busy_ > 0; }

  // What the operator says for `message`: "CQ contest, <callsign>, contest", the report and the
  // fixed part of the exchange, and so on.
  // `exchange` is the exchange as sent; with a serial number only the report ("59") is
  // recorded.
  static QString whatToSay(KeyerMessage message, const QString& callsign, const QString& exchange,
                           bool exchangeHasSerial);

 signals:
  // A recording was saved or cleared, or a playback was handed to the player.
  void settled();

 private:
  void buildRows();
  void toggleRecording(KeyerMessage message);
  void startRecording(KeyerMessage message);
  void followMeter();
  QCoro::Task<void> finishRecording();
  QCoro::Task<void> play(KeyerMessage message);
  QCoro::Task<void> clear(KeyerMessage message);
  QCoro::Task<void> refreshStatus(KeyerMessage message);
  // The RMS of the generated message `message` replaces; 0 when it cannot be loaded.
  QCoro::Task<double> generatedRms(KeyerMessage message);
  void run(QCoro::Task<void> task);
  void setMessage(const QString& text);
  void enableRows();
  void done(int result) override;

  VoiceKeyerServices services_;
  QString callsign_;
  bool callsignUsable_ = false;
  // The exchange of the first contact as sent, and whether its serial number follows the
  // recording.
  QString exchange_;
  bool exchangeHasSerial_ = false;
  QList<Row> rows_;
  QLabel* intro_;
  QLabel* message_;
  QProgressBar* meter_;
  QPushButton* close_;
  QTimer* meterTimer_;
  std::unique_ptr<AudioCapture> capture_;
  std::optional<KeyerMessage> recording_;
  bool startedPlayer_ = false;
  int busy_ = 0;
};

}  // namespace voxpile
