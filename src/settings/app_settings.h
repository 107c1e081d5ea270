// The application's settings, typed: every key, its default and its limits in one place.
//
// AppSettings keeps no copies: each getter reads the store when it is called, and each setter
// writes it at once (the store persists in the background). Keys:
//
//   setting_contest_id                 text          "CQ-WPX"
//   setting_contest_mode               text          "run"
//   setting_difficulty                 text          "standard"
//   setting_contest_duration           whole number  0 (minutes, at most 120)
//   setting_station_callsign           text          ""
//   setting_station_exchange_<contest> text          "" (JSON, see stationExchangeJson)
//   setting_phonic_type                whole number  0 (PhonicType index)
//   setting_audio_volume               real number   1.0 (0.2 to 1.2)
//   setting_question_seed              whole number  none
//   setting_audio_seed                 whole number  none
//   setting_lock_question_seed         flag          false
//   setting_lock_audio_seed            flag          false
//   setting_pending_question_seed      whole number  none
//   setting_pending_audio_seed         whole number  none
//   setting_pending_replay_run_id      text          none
//   setting_session_history            texts         empty
//   setting_verbose_logging            flag          false
//   setting_band_<condition>           flag          true (qsb, qrn, qrm, signal_spread,
//                                                    receiver_filter)
//   setting_key_binding_<action>       text          the action's default key (F1 to F8)
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "settings/settings_store.h"

namespace voxpile {

class AppSettings {
 public:
  static constexpr qint64 kMaxContestDurationMinutes = 120;
  static constexpr double kMinAudioVolume = 0.2;
  static constexpr double kMaxAudioVolume = 1.2;

  // `store` must outlive this object.
  explicit AppSettings(SettingsStore& store) : store_(store) {}

  // Completes once every setting changed before the call is on disk (or its write has failed and
  // been logged): for what must survive a kill right after it is shown.
  QCoro::Task<void> flush() { return store_.flush(); }

  QString contestId() const;
  void setContestId(const QString& id);
  // The id of the contest mode (run, search and pounce, ...).
  QString contestModeId() const;
  void setContestModeId(const QString& id);
  // The id of the training difficulty, stored as given; an id the program does not know is
  // resolved when it is turned into a difficulty.
  QString difficultyId() const;
  void setDifficultyId(const QString& id);

  // Contest length in minutes, 0 for no limit. A stored value above 120 reads as 120, and setting
  // more than 120 stores 120.
  qint64 contestDuration() const;
  void setContestDuration(qint64 minutes);

  // The operator's callsign, stored as entered.
  QString stationCallsign() const;
  void setStationCallsign(const QString& callsign);

  // The operator's station exchange for one contest, as the JSON text of an object
  // {"values": {"<field key>": "<text>"}}; empty when none was saved.
  QString stationExchangeJson(const QString& contestId) const;
  void setStationExchangeJson(const QString& contestId, const QString& json);
  // The decoded configuration lives beside its type: contest_type/station_exchange_settings.h.

  // The stored phonic type index, as stored (0 when none); audio/phonic_type.h gives it its meaning.
  qint64 phonicTypeIndex() const;
  void setPhonicTypeIndex(qint64 index);

  // Playback volume, 1.0 = as recorded. A written volume is kept within 0.2 to 1.2; a NaN leaves
  // the stored volume unchanged.
  double audioVolume() const;
  void setAudioVolume(double volume);

  // Practice seeds: none when the program picks a fresh one. Setting none removes the key.
  std::optional<qint64> questionSeed() const;
  void setQuestionSeed(std::optional<qint64> seed);
  std::optional<qint64> audioSeed() const;
  void setAudioSeed(std::optional<qint64> seed);
  bool lockQuestionSeed() const;
  void setLockQuestionSeed(bool locked);
  bool lockAudioSeed() const;
  void setLockAudioSeed(bool locked);

  // Seeds and replay run chosen for the next session, consumed when it starts. None removes them.
  std::optional<qint64> pendingQuestionSeed() const;
  void setPendingQuestionSeed(std::optional<qint64> seed);
  std::optional<qint64> pendingAudioSeed() const;
  void setPendingAudioSeed(std::optional<qint64> seed);
  std::optional<QString> pendingReplayRunId() const;
  void setPendingReplayRunId(const std::optional<QString>& runId);

  // The saved session reviews, one text each, as stored.
  QStringList sessionHistoryTexts() const;
  void setSessionHistoryTexts(const QStringList& texts);

  // Saving and decoding reviews lives beside the review type: training/session_history.h.

  // Setting the flag also switches the logger's verbose mode at once.
  bool verboseLogging() const;
  void setVerboseLogging(bool verbose);

  // Whether a band condition (qsb, qrn, qrm, signal_spread, receiver_filter) is on; all are on
  // until switched off. The conditions themselves live in training/band_conditions.h.
  bool bandCondition(const QString& conditionId) const;
  void setBandCondition(const QString& conditionId, bool on);

  // The key bound to an action (cq, exchange, tu, my-call, his-call, before, again, no-copy), or
  // the action's default when none is stored.
  QString keyBinding(const QString& actionId) const;
  void setKeyBinding(const QString& actionId, const QString& key);
  // The default key of an action ("F1" for cq ... "F8" for no-copy), empty for an unknown action.
  static QString defaultKeyBinding(const QString& actionId);
  // Every action that has a key binding, in F-key order.
  static QStringList keyBindingActionIds();

  // Voice mode: the operator speaks the contact's transmissions holding the push-to-talk key.
  // Off until switched on.
  bool voiceMode() const;
  void setVoiceMode(bool on);
  // The push-to-talk key's name, stored as the binding "push-to-talk" beside the function keys;
  // "Right Ctrl" when none is stored.
  QString pushToTalkKey() const;
  void setPushToTalkKey(const QString& key);
  static constexpr QStringView kPushToTalkActionId = u"push-to-talk";
  static constexpr QStringView kDefaultPushToTalkKey = u"Right Ctrl";

  // The seeds in use, for display: "" without a question seed, "q42 / a7" when the audio seed is
  // set and differs from the question seed, otherwise the question seed alone ("42").
  QString practiceSeedSummary() const;

 private:
  // None removes the key; a number stores it.
  void setOptionalInt(const QString& key, std::optional<qint64> value);

  SettingsStore& store_;
};

}  // namespace voxpile
