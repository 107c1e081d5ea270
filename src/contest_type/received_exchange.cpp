/*
 * Makes the exchange a calling station sends, from its callsign where that settles the matter and
 * from the session's exchange stream where it does not. Each generator has the same signature, so
 * a definition can hand one out as a plain function pointer. The callsign is upper-cased, its DXCC
 * entity looked up, and its first digit used as the call area that indexes the tables. The tables
 * are function-local statics returned by reference, and the ARRL code lists at the end also serve
 * checks of typed values.
 */
#include "contest_type/received_exchange.h"

#include <array>
#include <optional>

#include "contest_type/station_exchange.h"
#include "dxcc/dxcc_manager.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

// DXCC entity numbers, as findCallsignDxccId returns them.
constexpr int kUsaDxcc = 291;
constexpr int kCanadaDxcc = 1;

// US call area (first digit) to zones.
constexpr std::array<int, 10> kUsCqZones = {4, 5, 5, 5, 5, 4, 3, 3, 5, 5};
constexpr std::array<int, 10> kUsItuZones = {7, 8, 8, 8, 8, 7, 6, 6, 8, 8};

constexpr int kMaxCqZone = 40;
constexpr int kMaxItuZone = 90;
constexpr int kMaxSerialNumber = 3000;

// Takes the first ASCII digit anywhere in the callsign: "W1AW" gives 1, "K6ABC/7" gives 6. The
// result is 0 to 9, so it can index the ten-entry tables directly; a callsign without a digit
// gives no value.
std::optional<int> firstDigit(QStringView callsign) {
  for (const QChar c : callsign) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  }
  return std::nullopt;
}

// A uniform index below n: exactly one draw from the exchange stream, also when n is 1.
qsizetype pick(SessionRandom& random, qsizetype n) {
  // nextExchange counts from 1, so the draw is shifted: n = 8 gives 0 to 7. The list must not be
  // empty.
  return random.nextExchange(static_cast<int>(n)) - 1;
}

// US call area (first digit) to states, starting with area 0. No list is empty, so pick always has
// something to choose from. Together they hold the same 49 codes as arrlUsStateCodes, and a code
// added to one belongs in the other.
const std::array<QStringList, 10>& usStatesByCallArea() {
  static const std::array<QStringList, 10> table = {
      QStringList{"CO", "IA", "KS", "MN", "MO", "ND", "NE", "SD"},
      QStringList{"CT", "ME", "MA", "NH", "RI", "VT"},
      QStringList{"NJ", "NY"},
      QStringList{"DE", "DC", "MD", "PA"},
      QStringList{"AL", "FL", "GA", "KY", "NC", "SC", "TN", "VA"},
      QStringList{"AR", "LA", "MS", "NM", "OK", "TX"},
      QStringList{"CA"},
      QStringList{"AZ", "ID", "MT", "NV", "OR", "UT", "WA", "WY"},
      QStringList{"MI", "OH", "WV"},
      QStringList{"IL", "IN", "WI"},
  };
  return table;
}

// Canadian call area (first digit) to provinces; 0 has no list of its own.
const std::array<QStringList, 10>& canadianProvincesByCallArea() {
  static const std::array<QStringList, 10> table = {
      QStringList{},           QStringList{"NS", "NB", "PE"},
      QStringList{"QC"},       QStringList{"ON"},
      QStringList{"MB"},       QStringList{"SK"},
      QStringList{"AB"},       QStringList{"BC"},
      QStringList{"NT", "NU"}, QStringList{"NB"},
  };
  return table;
}

// Ties a callsign prefix to one province. The literals are null-terminated and have static
// storage, so the bare pointers stay valid.
struct FixedProvince {
  const char16_t* prefix;
  const char16_t* province;
};

// Tested in this order on the start of the callsign.
constexpr FixedProvince kFixedProvinces[] = {
    {u"VO1", u"NF"}, {u"VO2", u"LB"}, {u"VY1", u"YT"}, {u"VY2", u"PE"}, {u"VY0", u"NU"},
};

// Both ends are included: range(2, 7) gives six numbers. It is empty when first exceeds last.
QList<int> range(int first, int last) {
  QList<int> numbers;
  for (int n = first; n <= last; ++n) numbers.append(n);
  return numbers;
}

// Japanese call area (first digit) to prefecture numbers.
const std::array<QList<int>, 10>& prefecturesByCallArea() {
  static const std::array<QList<int>, 10> table = {
      QList<int>{8, 9}, range(10, 17), range(18, 21), range(22, 27), range(31, 35),
      range(36, 39),    range(40, 47), range(2, 7),   QList<int>{1}, QList<int>{28, 29, 30},
  };
  return table;
}

// Shared by the CQ and ITU generators, which differ in table, lookup and highest zone. Three
// sources are tried in order: the call area for US stations, the DXCC data, then a random zone.
// K6ABC, if found as a US callsign, gives CQ zone 3 and ITU zone 6.
template <typename ZoneLookup>
QString zoneExchange(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc,
                     const std::array<int, 10>& usZones, ZoneLookup lookup, int maxZone) {
  const QString s = callerCallsign.toString().toUpper();
  if (dxcc.findCallsignDxccId(s) == kUsaDxcc) {
    // The USA spans several zones, so the call area is tried ahead of the lookup.
    if (const std::optional<int> digit = firstDigit(s)) return QString::number(usZones[*digit]);
  }
  if (const std::optional<int> zone = lookup(s)) return QString::number(*zone);
  // Only this last resort draws from the stream; a known zone leaves the sequence of later
  // exchanges untouched.
  return QString::number(random.nextExchange(maxZone));
}

}  // namespace

// Decides whether a station is on the W/VE side of ARRL DX. Alaska and Hawaii are DXCC entities of
// their own and so count as DX here.
bool isWveDxcc(int dxccId) { return dxccId == kUsaDxcc || dxccId == kCanadaDxcc; }

// Gives 1 to 3000 without leading zeros, the form a typed serial has after processExchange.
QString drawSerialNumber(SessionRandom& random) {
  return QString::number(random.nextExchange(kMaxSerialNumber));
}

QString receivedSerialNumber(SessionRandom& random, QStringView, const DxccManager&) {
  return drawSerialNumber(random);
}

QString receivedCqZone(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc) {
  return zoneExchange(
      random, callerCallsign, dxcc, kUsCqZones,
      [&dxcc](const QString& s) { return dxcc.findCallsignCqZone(s); }, kMaxCqZone);
}

QString receivedItuZone(SessionRandom& random, QStringView callerCallsign,
                        const DxccManager& dxcc) {
  return zoneExchange(
      random, callerCallsign, dxcc, kUsItuZones,
      [&dxcc](const QString& s) { return dxcc.findCallsignItuZone(s); }, kMaxItuZone);
}

// A state for a US callsign with a digit, a province for a Canadian one, otherwise a power. A US
// callsign without a digit also ends at the powers.
QString receivedArrlDx(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc) {
  const QString s = callerCallsign.toString().toUpper();
  const int id = dxcc.findCallsignDxccId(s);
  const std::optional<int> digit = firstDigit(s);
  if (id == kUsaDxcc && digit) {
    const QStringList& states = usStatesByCallArea()[*digit];
    return states[pick(random, states.size())];
  }
  if (id == kCanadaDxcc) {
    // Must come before the call area: VY2 is PE, while its digit 2 alone would give QC. A match
    // costs no draw.
    for (const FixedProvince& fixed : kFixedProvinces) {
      if (s.startsWith(QStringView(fixed.prefix))) return QString::fromUtf16(fixed.province);
    }
    // Area 0 has an empty list that pick could not handle, so it chooses among all 14 provinces,
    // as does a callsign without a digit. VE3 gives ON, still using one draw.
    const QStringList& provinces =
        digit && *digit != 0 ? canadianProvincesByCallArea()[*digit] : arrlCanadianProvinceCodes();
    return provinces[pick(random, provinces.size())];
  }
  const QStringList& powers = arrlDxPowerValues();
  return powers[pick(random, powers.size())];
}

QString receivedJidx(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc) {
  const QString s = callerCallsign.toString().toUpper();
  if (isJapanDxcc(dxcc.findCallsignDxccId(s))) {
    const QList<int> prefectures = jidxPrefecturesFor(s);
    if (!prefectures.isEmpty()) {
      return QString::number(prefectures[pick(random, prefectures.size())]);
    }
  }
  // Reached by stations outside Japan and by Japanese callsigns without a digit.
  return receivedCqZone(random, s, dxcc);
}

// Also used by JidxSsbDefinition for the operator's own plan, which reduces the list to its lowest
// and highest number; keep each list free of gaps. JA1 gives 10 to 17, and no digit gives an empty
// list.
QList<int> jidxPrefecturesFor(QStringView callsign) {
  const QString s = callsign.toString().toUpper();
  // Checked before the digit, which would otherwise place JD1 in call area 1 with 10 to 17.
  if (s.startsWith(u"JD1")) return {48, 49, 50};
  const std::optional<int> digit = firstDigit(s);
  if (!digit) return {};
  return prefecturesByCallArea()[*digit];
}

// The 48 contiguous states and DC. AK and HI are absent because they are separate DXCC entities.
const QStringList& arrlUsStateCodes() {
  static const QStringList codes = {
      "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "ID", "IL", "IN",
      "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE",
      "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC",
      "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY",
  };
  return codes;
}

const QStringList& arrlCanadianProvinceCodes() {
  static const QStringList codes = {"AB", "BC", "LB", "MB", "NB", "NF", "NS",
                                    "NT", "NU", "ON", "PE", "QC", "SK", "YT"};
  return codes;
}

// Merged once, on first use, into a set of 63 codes for quick membership tests.
const QSet<QString>& arrlStateProvinceCodes() {
  static const QSet<QString> codes = [] {
    QSet<QString> all(arrlUsStateCodes().begin(), arrlUsStateCodes().end());
    for (const QString& code : arrlCanadianProvinceCodes()) all.insert(code);
    return all;
  }();
  return codes;
}

// The static empty list lets an out-of-range digit return a reference that stays valid.
const QStringList& arrlUsStatesForCallArea(int digit) {
  static const QStringList none;
  if (digit < 0 || digit > 9) return none;
  return usStatesByCallArea()[digit];
}

// Kept as text, since a generated power is sent exactly as listed.
const QStringList& arrlDxPowerValues() {
  static const QStringList powers = {"100", "200", "400", "500", "1000", "1500"};
  return powers;
}

// Surrounding spaces and case are ignored, so " ca " passes as CA; empty text is rejected because
// the set has no empty code.
bool isValidArrlStateProvince(QStringView text) {
  return arrlStateProvinceCodes().contains(text.trimmed().toString().toUpper());
}

}  // namespace voxpile
