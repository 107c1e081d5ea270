// The operator's own recordings of the fixed messages, kept per station callsign in the
// application data folder: one folder per callsign, one WAV file (24 kHz mono 16-bit) per message.
// A recording made for one callsign is never used for another.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace voxpile {

// The messages whose words never change, so the operator can record them once.
enum class KeyerMessage { Cq, Exchange, Tu, MyCall, B4, Agn, Nil };

inline constexpr std::array kKeyerMessages{KeyerMessage::Cq,     KeyerMessage::Exchange,
                                           KeyerMessage::Tu,     KeyerMessage::MyCall,
                                           KeyerMessage::B4,     KeyerMessage::Agn,
                                           KeyerMessage::Nil};

// "cq", "exchange", "tu", "myCall", "b4", "agn", "nil": the message in files and the event log.
QString keyerMessageId(KeyerMessage message);
std::optional<KeyerMessage> keyerMessageFromId(QStringView id);
// "CQ", "Exchange", "TU", "My call", "Worked before (B4)", "Again (AGN)", "Not in log (NIL)".
QString keyerMessageLabel(KeyerMessage message);

class VoiceKeyerStore {
 public:
  // `root` holds the callsign folders; it is made when the first recording is saved.
  explicit VoiceKeyerStore(QString root) : root_(std::move(root)) {}
  // "voice-keyer" in the application data folder.
  static VoiceKeyerStore standard();

  const QString& root() const { return root_; }

  // The folder name of a callsign: trimmed, upper case, "/" written as "_" (K1ABC/P -> K1ABC_P).
  // None for an empty text or one with anything but letters, digits and "/": such a text is no
  // callsign, and no text the operator types may name another folder.
  static std::optional<QString> folderName(QStringView callsign);
  // Where the recording of `message` for `callsign` lives, or none when the callsign has no
  // folder name.
  std::optional<QString> filePath(QStringView callsign, KeyerMessage message) const;

  // These block on the disk: run them on a worker, or use the tasks below.
  // The recording's PCM, or none when there is none (or it cannot be read as a clip).
  std::optional<QByteArray> loadSync(QStringView callsign, KeyerMessage message) const;
  // Writes the recording through a temporary file that replaces the old one only when complete.
  // Returns the error text, or none.
  std::optional<QString> saveSync(QStringView callsign, KeyerMessage message,
                                  const QByteArray& pcm) const;
  // Deletes the recording; none when it is gone (or never was), else the error text.
  std::optional<QString> removeSync(QStringView callsign, KeyerMessage message) const;

  // The same on the worker pool; the result comes back on the event loop.
  QCoro::Task<std::optional<QByteArray>> load(QString callsign, KeyerMessage message) const;
  QCoro::Task<std::optional<QString>> save(QString callsign, KeyerMessage message,
                                           QByteArray pcm) const;
  QCoro::Task<std::optional<QString>> remove(QString callsign, KeyerMessage message) const;

 private:
  QString root_;
};

}  // namespace voxpile
