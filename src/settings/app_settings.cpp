/*
 * Maps named settings onto text keys in a SettingsStore and supplies a fallback when a key is
 * absent. Fallbacks are applied while reading and are not written back, so changing one here
 * changes the result for everyone who has not stored that setting. Settings that exist once per
 * contest, band condition or action build their key from a prefix plus the id. Optional settings
 * have no fallback: absence is itself the value, and setting none removes the key. Limits are
 * applied here rather than left to callers, and changing the verbose flag also reaches the global
 * logger.
 */
#include "settings/app_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "logging/app_logger.h"

namespace voxpile {
namespace {

// These strings are the names under which values are stored. Renaming one makes the values saved
// under the old name unreachable, and the setting falls back to its default.
const QString kContestIdKey = QStringLiteral("setting_contest_id");
const QString kContestModeKey = QStringLiteral("setting_contest_mode");
const QString kDifficultyKey = QStringLiteral("setting_difficulty");
const QString kContestDurationKey = QStringLiteral("setting_contest_duration");
const QString kStationCallsignKey = QStringLiteral("setting_station_callsign");
const QString kStationExchangeKeyPrefix = QStringLiteral("setting_station_exchange_");
const QString kPhonicTypeKey = QStringLiteral("setting_phonic_type");
const QString kAudioVolumeKey = QStringLiteral("setting_audio_volume");
const QString kQuestionSeedKey = QStringLiteral("setting_question_seed");
const QString kAudioSeedKey = QStringLiteral("setting_audio_seed");
const QString kLockQuestionSeedKey = QStringLiteral("setting_lock_question_seed");
const QString kLockAudioSeedKey = QStringLiteral("setting_lock_audio_seed");
const QString kPendingQuestionSeedKey = QStringLiteral("setting_pending_question_seed");
const QString kPendingAudioSeedKey = QStringLiteral("setting_pending_audio_seed");
const QString kPendingReplayRunIdKey = QStringLiteral("setting_pending_replay_run_id");
const QString kSessionHistoryKey = QStringLiteral("setting_session_history");
const QString kVerboseLoggingKey = QStringLiteral("setting_verbose_logging");
const QString kBandConditionKeyPrefix = QStringLiteral("setting_band_");
const QString kKeyBindingKeyPrefix = QStringLiteral("setting_key_binding_");
const QString kVoiceModeKey = QStringLiteral("setting_voice_mode");

constexpr double kDefaultAudioVolume = 1.0;

// Both members are views of string literals, which live as long as the program, so the table below
// can be constexpr and callers get their own QString through toString().
struct KeyBindingDefault {
  QStringView actionId;
  QStringView key;
};

// The order here is the order keyBindingActionIds() returns. An action id also becomes part of a
// stored key, such as "setting_key_binding_cq", so renaming one loses the binding saved for it.
constexpr std::array<KeyBindingDefault, 8> kKeyBindingDefaults{{
    {u"cq", u"F1"},
    {u"exchange", u"F2"},
    {u"tu", u"F3"},
    {u"my-call", u"F4"},
    {u"his-call", u"F5"},
    {u"before", u"F6"},
    {u"again", u"F7"},
    {u"no-copy", u"F8"},
}};

}  // namespace

QString AppSettings::contestId() const {
  return store_.getString(kContestIdKey).value_or(QStringLiteral("CQ-WPX"));
}

void AppSettings::setContestId(const QString& id) { store_.setString(kContestIdKey, id); }

QString AppSettings::contestModeId() const {
  return store_.getString(kContestModeKey).value_or(QStringLiteral("run"));
}

void AppSettings::setContestModeId(const QString& id) { store_.setString(kContestModeKey, id); }

QString AppSettings::difficultyId() const {
  return store_.getString(kDifficultyKey).value_or(QStringLiteral("standard"));
}

void AppSettings::setDifficultyId(const QString& id) { store_.setString(kDifficultyKey, id); }

qint64 AppSettings::contestDuration() const {
  // The cap is repeated on reading because the store may hold a number that did not come through
  // the setter: 180 reads as 120, while an absent key gives 0.
  return std::min(store_.getInt(kContestDurationKey).value_or(0), kMaxContestDurationMinutes);
}

void AppSettings::setContestDuration(qint64 minutes) {
  store_.setInt(kContestDurationKey, std::min(minutes, kMaxContestDurationMinutes));
}

QString AppSettings::stationCallsign() const {
  return store_.getString(kStationCallsignKey).value_or(QString());
}

void AppSettings::setStationCallsign(const QString& callsign) {
  store_.setString(kStationCallsignKey, callsign);
}

QString AppSettings::stationExchangeJson(const QString& contestId) const {
  // Each contest has its own key, "setting_station_exchange_CQ-WPX" for instance, so saving one
  // contest's exchange leaves the others alone.
  return store_.getString(kStationExchangeKeyPrefix + contestId).value_or(QString());
}

void AppSettings::setStationExchangeJson(const QString& contestId, const QString& json) {
  store_.setString(kStationExchangeKeyPrefix + contestId, json);
}

qint64 AppSettings::phonicTypeIndex() const { return store_.getInt(kPhonicTypeKey).value_or(0); }

void AppSettings::setPhonicTypeIndex(qint64 index) { store_.setInt(kPhonicTypeKey, index); }

double AppSettings::audioVolume() const {
  return store_.getDouble(kAudioVolumeKey).value_or(kDefaultAudioVolume);
}

void AppSettings::setAudioVolume(double volume) {
  // A NaN compares false with both limits, so std::clamp would pass it through to the store; it
  // has to be caught first. Other values are clamped: 1.5 is stored as 1.2 and 0 as 0.2.
  if (std::isnan(volume)) return;
  store_.setDouble(kAudioVolumeKey, std::clamp(volume, kMinAudioVolume, kMaxAudioVolume));
}

// No fallback is added, so a caller can tell a stored seed of 0 from no seed at all.
std::optional<qint64> AppSettings::questionSeed() const { return store_.getInt(kQuestionSeedKey); }

void AppSettings::setQuestionSeed(std::optional<qint64> seed) {
  setOptionalInt(kQuestionSeedKey, seed);
}

std::optional<qint64> AppSettings::audioSeed() const { return store_.getInt(kAudioSeedKey); }

void AppSettings::setAudioSeed(std::optional<qint64> seed) { setOptionalInt(kAudioSeedKey, seed); }

bool AppSettings::lockQuestionSeed() const {
  return store_.getBool(kLockQuestionSeedKey).value_or(false);
}

void AppSettings::setLockQuestionSeed(bool locked) { store_.setBool(kLockQuestionSeedKey, locked); }

bool AppSettings::lockAudioSeed() const {
  return store_.getBool(kLockAudioSeedKey).value_or(false);
}

void AppSettings::setLockAudioSeed(bool locked) { store_.setBool(kLockAudioSeedKey, locked); }

std::optional<qint64> AppSettings::pendingQuestionSeed() const {
  return store_.getInt(kPendingQuestionSeedKey);
}

void AppSettings::setPendingQuestionSeed(std::optional<qint64> seed) {
  setOptionalInt(kPendingQuestionSeedKey, seed);
}

std::optional<qint64> AppSettings::pendingAudioSeed() const {
  return store_.getInt(kPendingAudioSeedKey);
}

void AppSettings::setPendingAudioSeed(std::optional<qint64> seed) {
  setOptionalInt(kPendingAudioSeedKey, seed);
}

std::optional<QString> AppSettings::pendingReplayRunId() const {
  return store_.getString(kPendingReplayRunIdKey);
}

// Does for a text what setOptionalInt() does for a number. An empty but present id is still
// stored; only nullopt removes the key.
void AppSettings::setPendingReplayRunId(const std::optional<QString>& runId) {
  if (runId) {
    store_.setString(kPendingReplayRunIdKey, *runId);
  } else {
    store_.remove(kPendingReplayRunIdKey);
  }
}

QStringList AppSettings::sessionHistoryTexts() const {
  return store_.getStringList(kSessionHistoryKey).value_or(QStringList());
}

void AppSettings::setSessionHistoryTexts(const QStringList& texts) {
  store_.setStringList(kSessionHistoryKey, texts);
}

bool AppSettings::bandCondition(const QString& conditionId) const {
  // The id is not checked against a list, so a condition that was never stored reads as on,
  // whatever its name.
  return store_.getBool(kBandConditionKeyPrefix + conditionId).value_or(true);
}

void AppSettings::setBandCondition(const QString& conditionId, bool on) {
  store_.setBool(kBandConditionKeyPrefix + conditionId, on);
}

bool AppSettings::verboseLogging() const {
  return store_.getBool(kVerboseLoggingKey).value_or(false);
}

void AppSettings::setVerboseLogging(bool verbose) {
  store_.setBool(kVerboseLoggingKey, verbose);
  // The logger holds its own verbose state, so storing the flag alone would not change the running
  // log. Reading the setting does not touch the logger.
  log().setVerbose(verbose);
}

QString AppSettings::keyBinding(const QString& actionId) const {
  // Presence decides, not content: a stored empty text is returned as it is and does not bring
  // back the default.
  if (std::optional<QString> key = store_.getString(kKeyBindingKeyPrefix + actionId)) {
    // The text sits inside the optional, so a plain return would copy it; the move is fine because
    // the optional ends here.
    return std::move(*key);
  }
  return defaultKeyBinding(actionId);
}

void AppSettings::setKeyBinding(const QString& actionId, const QString& key) {
  store_.setString(kKeyBindingKeyPrefix + actionId, key);
}

// Matching is exact and case-sensitive: "cq" gives "F1", "CQ" gives an empty string.
QString AppSettings::defaultKeyBinding(const QString& actionId) {
  for (const KeyBindingDefault& binding : kKeyBindingDefaults) {
    if (binding.actionId == actionId) return binding.key.toString();
  }
  return {};
}

QStringList AppSettings::keyBindingActionIds() {
  QStringList ids;
  ids.reserve(qsizetype(kKeyBindingDefaults.size()));
  for (const KeyBindingDefault& binding : kKeyBindingDefaults)
    ids.append(binding.actionId.toString());
  return ids;
}

bool AppSettings::voiceMode() const { return store_.getBool(kVoiceModeKey).value_or(false); }

void AppSettings::setVoiceMode(bool on) { store_.setBool(kVoiceModeKey, on); }

QString AppSettings::pushToTalkKey() const {
  // Shares the key binding prefix, giving "setting_key_binding_push-to-talk", but the action is
  // not in kKeyBindingDefaults. Its default therefore comes from here; keyBinding() would return
  // an empty text when nothing is stored, and keyBindingActionIds() does not list it.
  return store_.getString(kKeyBindingKeyPrefix + kPushToTalkActionId.toString())
      .value_or(kDefaultPushToTalkKey.toString());
}

void AppSettings::setPushToTalkKey(const QString& key) {
  store_.setString(kKeyBindingKeyPrefix + kPushToTalkActionId.toString(), key);
}

QString AppSettings::practiceSeedSummary() const {
  const std::optional<qint64> question = questionSeed();
  // An audio seed without a question seed is not shown at all.
  if (!question) return {};
  const std::optional<qint64> audio = audioSeed();
  // Equal seeds collapse to one number: 42 and 42 give "42", 42 and 7 give "q42 / a7".
  if (audio && *audio != *question) {
    return QStringLiteral("q%1 / a%2").arg(*question).arg(*audio);
  }
  return QString::number(*question);
}

// Shared by the setters of the practice and pending seeds. The test is for presence, so 0 is
// stored like any other number.
void AppSettings::setOptionalInt(const QString& key, std::optional<qint64> value) {
  if (value) {
    store_.setInt(key, *value);
  } else {
    store_.remove(key);
  }
}

}  // namespace voxpile
