#include "audio/audio_loader.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <iterator>

#include "audio/wav.h"
#include "common/asset_store.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

constexpr auto kCategory = u"audio";
const QString kGlobal = QStringLiteral("Global");
const QString kVoicePrefix = QStringLiteral("assets/voice/");

// Letters that also have a recording in the "Alphabet" group, so mixed spelling may pick it.
constexpr std::array<char16_t, 9> kAlphabetLetters = {u'D', u'E', u'G', u'H', u'K',
                                                      u'O', u'P', u'S', u'T'};

// Only a cluster of exactly one UTF-16 unit can match, so a letter that carries a combining mark
// is never offered the extra group.
bool hasAlphabetWord(const QString& character) {
  if (character.size() != 1) return false;
  const char16_t unit = character.front().unicode();
  for (const char16_t letter : kAlphabetLetters) {
    if (unit == letter) return true;
  }
  return false;
}

// Splits text into user-perceived characters, so a letter with a combining mark stays whole.
QStringList graphemeClusters(const QString& text) {
  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  // The finder starts at position 0, so each call yields the end of the next cluster, and -1 once
  // the text is used up: "JA1" gives the ends 1, 2 and 3. An empty text gives an empty list.
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    if (end > start) clusters.append(text.sliced(start, end - start));
    start = end;
  }
  return clusters;
}

struct AssetFailure {
  QString error;
  QString stackTrace;
};

AssetFailure describeAssetError(std::exception_ptr error) {
  ErrorInfo info = describeException(std::move(error));
  // The store's error carries no trace of its own; the trace of where it was handled stands in.
  if (info.stackTrace.isEmpty()) info.stackTrace = captureStackTrace(2);
  return {info.text, info.stackTrace};
}

struct VoiceAsset {
  QByteArray bytes;
  QString path;  // the one the bytes came from, relative to "assets/voice/"
};

// The bytes of asset "assets/voice/" + path, or of its fallback; empty when neither is readable.
QCoro::Task<VoiceAsset> loadVoiceAssetBytes(QString path) {
  AssetFailure missing;
  try {
    QCoro::Task<QByteArray> loading = AssetStore::load(kVoicePrefix + path);
    QByteArray bytes = co_await std::move(loading);
    co_return VoiceAsset{std::move(bytes), path};
  } catch (const AssetError&) {
    // The error is kept for the log call further down, because co_await is not allowed inside a
    // catch handler and the fallback has to be awaited outside it.
    missing = describeAssetError(std::current_exception());
  }

  const std::optional<QString> fallback = fallbackAssetPath(path);
  if (!fallback) {
    log().error(u"audio asset missing", kCategory, {{QStringLiteral("path"), path}}, missing.error,
                missing.stackTrace);
    co_return VoiceAsset{};
  }
  const LogFields fields = {{QStringLiteral("path"), path},
                            {QStringLiteral("fallback"), *fallback}};
  log().warn(u"audio asset missing, using fallback", kCategory, fields, missing.error,
             missing.stackTrace);
  try {
    QCoro::Task<QByteArray> loading = AssetStore::load(kVoicePrefix + *fallback);
    QByteArray bytes = co_await std::move(loading);
    // Carries the fallback's path rather than the requested one, so the WAV parser is given the
    // name of the file that was really read.
    co_return VoiceAsset{std::move(bytes), *fallback};
  } catch (const AssetError&) {
    missing = describeAssetError(std::current_exception());
  }
  log().error(u"audio asset and fallback missing", kCategory, fields, missing.error,
              missing.stackTrace);
  co_return VoiceAsset{};
}

}  // namespace

QCoro::Task<QByteArray> AudioLoader::loadAudio(QString accent, AudioPayload payload) {
  if (const auto* common = std::get_if<CommonPayload>(&payload)) {
    QCoro::Task<QByteArray> loading =
        loadAssetsWavPcmData(accent + QStringLiteral("/Common/") + common->fileName);
    QByteArray clip = co_await std::move(loading);
    co_return clip;
  }
  QCoro::Task<QByteArray> spelling =
      spell(std::move(accent), std::get<CallsignPayload>(std::move(payload)));
  QByteArray clip = co_await std::move(spelling);
  co_return clip;
}

QCoro::Task<QByteArray> AudioLoader::spell(QString accent, CallsignPayload payload) {
  // Every group is chosen before the first clip is loaded: draws follow the spelling order, and
  // spellings started together (the callers of a pile-up) draw in the order they were started,
  // however their loads then interleave, so a seed always spells the same way.
  QStringList paths;
  for (const QString& character : graphemeClusters(payload.callsign)) {
    paths.append(characterPath(accent, character, payload.phonicType));
  }
  QByteArray clip;
  for (const QString& path : paths) {
    // The next load starts only when the previous one has finished.
    QCoro::Task<QByteArray> loading = loadAssetsWavPcmData(path);
    const QByteArray piece = co_await std::move(loading);
    clip.append(piece);
  }
  co_return clip;
}

// Builds paths such as "JP/Common/PORTABLE.wav" for a slash, "JP/Number/7.wav" for 7 and
// "JP/ICAO/A.wav" for a standard "a" or "A". A character that is neither a slash nor a digit from
// 0 to 9 takes the letter route. A mixed spelling may advance the random stream here, so calling
// this twice for one character would shift the later draws.
QString AudioLoader::characterPath(const QString& accent, const QString& character,
                                   PhonicType phonicType) {
  const QString prefix = accent + QLatin1Char('/');
  if (character == u"/") return prefix + QStringLiteral("Common/PORTABLE.wav");
  const QString file = character.toUpper() + QStringLiteral(".wav");
  // front() needs a non-empty string, which holds because graphemeClusters() leaves out empty
  // pieces.
  const char16_t first = character.front().unicode();
  if (first >= u'0' && first <= u'9') return prefix + QStringLiteral("Number/") + file;
  return prefix + phonicGroup(accent, character, phonicType) + QLatin1Char('/') + file;
}

QString AudioLoader::phonicGroup(const QString& accent, const QString& character,
                                 PhonicType phonicType) {
  // The operator's own voice spells with the ICAO alphabet only.
  if (accent == kGlobal) return QStringLiteral("ICAO");
  switch (phonicType) {
    case PhonicType::Standard:
      return QStringLiteral("ICAO");
    case PhonicType::Location:
      return QStringLiteral("Location");
    case PhonicType::Mixed:
      break;
  }
  // The bound is exclusive and limits the draw to the groups the character has: "D" draws from 0
  // to 2, while "A" draws 0 or 1 and so never asks for an Alphabet clip. Without a session the
  // global generator takes the same bound.
  const int bound = hasAlphabetWord(character) ? 3 : 2;
  const int draw = sessionRandom_ ? sessionRandom_->nextPhonicType(bound)
                                  : static_cast<int>(QRandomGenerator::global()->bounded(bound));
  switch (draw) {
    case 0:
      return QStringLiteral("ICAO");
    case 1:
      return QStringLiteral("Location");
    default:
      return QStringLiteral("Alphabet");
  }
}

QString obtainAssetDir(bool isOwnVoice, int dxccId) {
  return isOwnVoice ? kGlobal : obtainAccentByDxccId(dxccId);
}

// "JP/Number/7.wav" becomes "Global/Number/7.wav", while "JP/Alphabet/D.wav" becomes
// "JP/ICAO/D.wav": there the voice stays and the word changes. Segments after the second are
// joined again, so deeper file paths survive.
std::optional<QString> fallbackAssetPath(const QString& path) {
  const QStringList segments = path.split(QLatin1Char('/'));
  if (segments.size() < 3 || segments.front() == kGlobal) return std::nullopt;
  const QString& accent = segments[0];
  const QString& group = segments[1];
  const QString rest = segments.mid(2).join(QLatin1Char('/'));
  if (group == u"Common" || group == u"Number") {
    return kGlobal + QLatin1Char('/') + group + QLatin1Char('/') + rest;
  }
  if (group == u"ICAO") return kGlobal + QStringLiteral("/ICAO/") + rest;
  if (group == u"Location" || group == u"Alphabet") return accent + QStringLiteral("/ICAO/") + rest;
  return std::nullopt;
}

QCoro::Task<QByteArray> loadAssetsWavPcmData(QString path) {
  QCoro::Task<VoiceAsset> loading = loadVoiceAssetBytes(std::move(path));
  VoiceAsset asset = co_await std::move(loading);
  // Nothing was read, so the parser is skipped: an empty array is not a valid WAV file, and a
  // missing clip must not raise a format error.
  if (asset.bytes.isEmpty()) co_return std::move(asset.bytes);
  QCoro::Task<QByteArray> parsing = wavToPcm(std::move(asset.bytes), std::move(asset.path));
  QByteArray pcm = co_await std::move(parsing);
  co_return pcm;
}

}  // namespace voxpile
