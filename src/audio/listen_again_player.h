// Plays a contact of a past session again, through the application's sound output: its stretch
// is read from the session's event log and rendered offline, then played as it was rendered, so
// the operator hears exactly what the session played. One contact at a time; never while a
// session runs (a session's start also ends a contact that still plays).
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "audio/listen_archive.h"

namespace voxpile {

class AppDatabase;
class MixerAudioEngine;

class ListenAgainPlayer : public QObject {
  Q_OBJECT

 public:
  enum class Status { Idle, Loading, Playing };

  // The database and the engine must outlive the player.
  ListenAgainPlayer(AppDatabase& database, std::shared_ptr<MixerAudioEngine> engine,
                    QObject* parent = nullptr);
  ~ListenAgainPlayer() override;

  // Plays `window` of run `runId` as the contact `key`; stops it instead when `key` is the one
  // loading or playing. Whatever else plays stops first.
  void toggle(const QString& key, const QString& runId, const ListenWindow& window);
  void stop();

  Status status() const { return status_; }
  // The contact loading or playing; empty when idle.
  const QString& key() const { return key_; }

 signals:
  // The status or the contact changed.
  void changed();
  // The contact cannot be played; `message` says why, in words.
  void failed(const QString& message);

 private:
  QCoro::Task<void> load(quint64 generation, QString runId, ListenWindow window);
  void setStatus(Status status, const QString& key);

  AppDatabase& database_;
  std::shared_ptr<MixerAudioEngine> engine_;
  Status status_ = Status::Idle;
  QString key_;
  quint64 generation_ = 0;
  quint64 stream_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
