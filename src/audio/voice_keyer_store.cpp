/*
 * Turns a callsign and a message into the path of one WAV file below the root, and reads, writes
 * or deletes that file. The blocking methods get their path from filePath(), which yields none for
 * a text that is no callsign, so they touch no disk for it. The tasks run these same methods on
 * Qt's global thread pool. The root path is the only state, so each task carries its own copy of
 * the store.
 */
#include "audio/voice_keyer_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>

#include "audio/wav.h"
#include "callsign/callsign_text.h"
#include "common/atomic_file.h"
#include "common/worker_pool.h"

namespace voxpile {
namespace {

// The views point at string literals, which live as long as the program.
struct MessageInfo {
  KeyerMessage message;
  QStringView id;
  QStringView label;
};

// Rows must follow the order of the enumerators, because info() indexes by value: Tu is 2 and
// finds the third row. A missing row would still compile and leave an empty id and label. The ids
// are also file names, so a changed id no longer finds recordings saved under the old one.
constexpr std::array<MessageInfo, kKeyerMessages.size()> kInfo{{
    {KeyerMessage::Cq, u"cq", u"CQ"},
    {KeyerMessage::Exchange, u"exchange", u"Exchange"},
    {KeyerMessage::Tu, u"tu", u"TU"},
    {KeyerMessage::MyCall, u"myCall", u"My call"},
    {KeyerMessage::B4, u"b4", u"Worked before (B4)"},
    {KeyerMessage::Agn, u"agn", u"Again (AGN)"},
    {KeyerMessage::Nil, u"nil", u"Not in log (NIL)"},
}};

const MessageInfo& info(KeyerMessage message) {
  return kInfo[static_cast<std::size_t>(message)];
}

// Plain ASCII ranges: an accented letter, a dot or a backslash fails, and so does lower case, so
// the text must be normalised first.
bool isCallsignCharacter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/';
}

}  // namespace

QString keyerMessageId(KeyerMessage message) { return info(message).id.toString(); }

// The match is exact and case-sensitive: "myCall" is found, "mycall" is not.
std::optional<KeyerMessage> keyerMessageFromId(QStringView id) {
  for (const MessageInfo& entry : kInfo) {
    if (entry.id == id) return entry.message;
  }
  return std::nullopt;
}

QString keyerMessageLabel(KeyerMessage message) { return info(message).label.toString(); }

VoiceKeyerStore VoiceKeyerStore::standard() {
  return VoiceKeyerStore(
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
          .filePath(QStringLiteral("voice-keyer")));
}

std::optional<QString> VoiceKeyerStore::folderName(QStringView callsign) {
  QString name = normalizeCallsign(callsign);
  // all_of is true for an empty range, hence the separate test for an empty name.
  if (name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), isCallsignCharacter)) {
    return std::nullopt;
  }
  // "_" does not pass the check above, so K1ABC/P alone maps to K1ABC_P and two callsigns cannot
  // share a folder.
  name.replace(u'/', u'_');
  return name;
}

std::optional<QString> VoiceKeyerStore::filePath(QStringView callsign,
                                                 KeyerMessage message) const {
  const std::optional<QString> folder = folderName(callsign);
  if (!folder) return std::nullopt;
  return QDir(QDir(root_).filePath(*folder)).filePath(keyerMessageId(message) + QStringLiteral(".wav"));
}

std::optional<QByteArray> VoiceKeyerStore::loadSync(QStringView callsign,
                                                    KeyerMessage message) const {
  const std::optional<QString> path = filePath(callsign, message);
  if (!path) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  try {
    QByteArray pcm = wavToPcmSync(file.readAll());
    // A file without samples counts as no recording, so a returned clip is never empty.
    if (pcm.isEmpty()) return std::nullopt;
    return pcm;
  } catch (const WavFormatError&) {
    return std::nullopt;
  }
}

std::optional<QString> VoiceKeyerStore::saveSync(QStringView callsign, KeyerMessage message,
                                                 const QByteArray& pcm) const {
  const std::optional<QString> path = filePath(callsign, message);
  if (!path) return QStringLiteral("\"%1\" is not a callsign").arg(callsign);
  const QString folder = QFileInfo(*path).absolutePath();
  // mkpath also makes missing parents, the root included, and succeeds when the folder already
  // exists.
  if (!QDir().mkpath(folder)) {
    return QStringLiteral("could not make the folder %1").arg(QDir::toNativeSeparators(folder));
  }
  return writeFileAtomically(*path, pcm16ToWav(pcm));
}

std::optional<QString> VoiceKeyerStore::removeSync(QStringView callsign,
                                                   KeyerMessage message) const {
  const std::optional<QString> path = filePath(callsign, message);
  if (!path) return std::nullopt;
  QFile file(*path);
  // exists() comes first because remove() fails on a missing file, which would report an error
  // when there is nothing to delete.
  if (!file.exists() || file.remove()) return std::nullopt;
  return file.errorString();
}

QCoro::Task<std::optional<QByteArray>> VoiceKeyerStore::load(QString callsign,
                                                             KeyerMessage message) const {
  // The job owns copies of the store and the callsign, so it does not depend on the caller's
  // objects while it waits or runs.
  return runOnWorkerPool(*QThreadPool::globalInstance(),
                         [store = *this, callsign = std::move(callsign), message] {
                           return store.loadSync(callsign, message);
                         });
}

QCoro::Task<std::optional<QString>> VoiceKeyerStore::save(QString callsign, KeyerMessage message,
                                                          QByteArray pcm) const {
  return runOnWorkerPool(
      *QThreadPool::globalInstance(),
      [store = *this, callsign = std::move(callsign), message, pcm = std::move(pcm)] {
        return store.saveSync(callsign, message, pcm);
      });
}

QCoro::Task<std::optional<QString>> VoiceKeyerStore::remove(QString callsign,
                                                            KeyerMessage message) const {
  return runOnWorkerPool(*QThreadPool::globalInstance(),
                         [store = *this, callsign = std::move(callsign), message] {
                           return store.removeSync(callsign, message);
                         });
}

}  // namespace voxpile
