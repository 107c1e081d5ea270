/*
 * Replaces home directory paths in text with "~". redact() works in two passes: first the exact
 * paths derived from the environment, then patterns that catch the homes of other accounts.
 * redactPath() and redactText() differ only in the flag that decides whether each pattern replaces
 * one match or all. redactValue() walks nested containers and applies redactPath() to the strings
 * it finds.
 */
#include "logging/redaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <cstdlib>
#include <cstring>
#include <string>

namespace voxpile {
namespace {

// The raw value of one environment variable, remembered to notice when it changes.
struct EnvValue {
  bool present = false;
  std::string value;

  // An unset variable and one set to an empty string are different states here, and recompute()
  // relies on that for USER.
  bool matches(const char* raw) const {
    return raw == nullptr ? !present : present && value == raw;
  }
  void assign(const char* raw) {
    present = raw != nullptr;
    value = raw != nullptr ? raw : "";
  }
  bool nonEmpty() const { return present && !value.empty(); }
  QString text() const { return QString::fromLocal8Bit(value.data(), qsizetype(value.size())); }
};

// The home candidates, recomputed whenever one of the variables they come from changes. One cache
// per thread, so redaction needs no lock.
class HomeCandidates {
 public:
  struct Candidate {
    QString text;
    QString slashed;  // text with every backslash turned into "/"
  };

  // Compares the five variables with their remembered values on each call and rebuilds the list
  // only after a difference. A later call on the same thread may therefore change the list behind
  // a reference still in use.
  const QList<Candidate>& current() {
    const char* raw[kCount];
    bool changed = !computed_;
    for (int i = 0; i < kCount; ++i) {
      raw[i] = std::getenv(kNames[i]);
      if (!env_[i].matches(raw[i])) changed = true;
    }
    if (changed) {
      for (int i = 0; i < kCount; ++i) env_[i].assign(raw[i]);
      recompute();
      computed_ = true;
    }
    return candidates_;
  }

 private:
  enum { kHome, kUserProfile, kUser, kUserName, kSystemDrive, kCount };
  static constexpr const char* kNames[kCount] = {"HOME", "USERPROFILE", "USER", "USERNAME",
                                                 "SystemDrive"};

  void add(const QString& text) {
    for (const Candidate& c : candidates_) {
      // With HOME=/home/ann and USER=ann the same path comes up twice and is kept once.
      if (c.text == text) return;
    }
    // C:\Users\ann is also kept as C:/Users/ann, so paths written either way are found.
    QString slashed = text;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    candidates_.append({text, slashed});
  }

  void recompute() {
    candidates_.clear();
    if (env_[kHome].nonEmpty()) add(env_[kHome].text());
    if (env_[kUserProfile].nonEmpty()) add(env_[kUserProfile].text());
    // USERNAME counts only when USER is unset; a USER that is set but empty yields no name-based
    // candidates.
    const EnvValue& user = env_[kUser].present ? env_[kUser] : env_[kUserName];
    if (user.nonEmpty()) {
      const QString name = user.text();
      add(QStringLiteral("/Users/") + name);
      add(QStringLiteral("/home/") + name);
      if (env_[kSystemDrive].nonEmpty()) {
        add(env_[kSystemDrive].text() + QStringLiteral("\\Users\\") + name);
      }
    }
  }

  bool computed_ = false;
  EnvValue env_[kCount];
  QList<Candidate> candidates_;
};

// The name ends at a slash or white space, so /home/bob/a.txt becomes ~/a.txt.
const QRegularExpression& posixHome() {
  static const QRegularExpression re(QStringLiteral(R"(/(?:Users|home)/[^/\s]+)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& windowsHome() {
  static const QRegularExpression re(QStringLiteral(R"([A-Za-z]:[\\/]Users[\\/][^\\/\s]+)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QString& tilde() {
  static const QString text = QStringLiteral("~");
  return text;
}

// QString::replace() with a pattern replaces every match, so the single replacement is done by
// position.
void replaceFirst(QString& text, const QRegularExpression& re) {
  const QRegularExpressionMatch match = re.match(text);
  if (match.hasMatch()) text.replace(match.capturedStart(), match.capturedLength(), tilde());
}

// With neither account among the candidates, "/home/bob /home/eve" becomes "~ /home/eve" when
// everyMatch is false and "~ ~" when it is true. Candidates are replaced everywhere in both cases.
QString redact(const QString& text, bool everyMatch) {
  if (text.isEmpty()) return text;
  thread_local HomeCandidates homes;
  QString result = text;
  for (const HomeCandidates::Candidate& c : homes.current()) {
    if (result.contains(c.slashed)) result.replace(c.slashed, tilde());
    // Skipped when the path has no backslash, since both spellings are then equal.
    if (c.slashed != c.text && result.contains(c.text)) result.replace(c.text, tilde());
  }
  // The patterns cannot match without these literals; checking them first skips the regex engine
  // for almost every line.
  if (result.contains(u"/Users/") || result.contains(u"/home/")) {
    if (everyMatch) {
      result.replace(posixHome(), tilde());
    } else {
      replaceFirst(result, posixHome());
    }
  }
  if (result.contains(u"Users")) {
    if (everyMatch) {
      result.replace(windowsHome(), tilde());
    } else {
      replaceFirst(result, windowsHome());
    }
  }
  return result;
}

}  // namespace

QString redactPath(const QString& text) { return redact(text, false); }

QString redactText(const QString& text) { return redact(text, true); }

QVariant redactValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return redactPath(value.toString());
    case QMetaType::QVariantMap: {
      // Works on a copy, so the caller's variant is untouched; the recursion reaches containers
      // inside containers.
      QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) it.value() = redactValue(it.value());
      return map;
    }
    case QMetaType::QVariantHash: {
      QVariantHash hash = value.toHash();
      for (auto it = hash.begin(); it != hash.end(); ++it) it.value() = redactValue(it.value());
      return hash;
    }
    case QMetaType::QVariantList: {
      QVariantList list = value.toList();
      for (QVariant& element : list) element = redactValue(element);
      return list;
    }
    case QMetaType::QStringList: {
      QStringList list = value.toStringList();
      for (QString& element : list) element = redactPath(element);
      return list;
    }
    default:
      return value;
  }
}

}  // namespace voxpile
