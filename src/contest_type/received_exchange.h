// The exchanges calling stations send, made to fit where each caller is, with their tables.
//
// Every generator takes the session's random streams, the caller's callsign and the DXCC
// manager, and draws only from the exchange stream: nothing when the caller's zone is known or
// its Canadian prefix fixes the province, exactly one draw for every other ARRL DX or Japanese
// caller (whatever the list length), one draw for a caller whose zone is unknown.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace voxpile {

class DxccManager;
class SessionRandom;

using ReceivedExchangeGenerator = QString (*)(SessionRandom& random, QStringView callerCallsign,
                                              const DxccManager& dxcc);

// DXCC entities 291 (USA) and 1 (Canada).
bool isWveDxcc(int dxccId);

// CQ WPX: a serial number from 1 to 3000, in decimal without padding.
QString drawSerialNumber(SessionRandom& random);
// drawSerialNumber in the shape of a generator; the callsign and the DXCC data play no part.
QString receivedSerialNumber(SessionRandom& random, QStringView callerCallsign,
                             const DxccManager& dxcc);
// CQ WW (and JIDX for callers outside Japan): the CQ zone, 1 to 40. US callers by call area,
// others from the DXCC table, a random zone when the table does not know the caller.
QString receivedCqZone(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc);
// IARU HF: the ITU zone, 1 to 90, by the same rules as the CQ zone.
QString receivedItuZone(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc);
// ARRL DX: a state of the US caller's call area, a Canadian province, or else a power in watts.
QString receivedArrlDx(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc);
// JIDX: a prefecture number of a Japanese caller's call area, or else the caller's CQ zone.
QString receivedJidx(SessionRandom& random, QStringView callerCallsign, const DxccManager& dxcc);

// The prefecture numbers of a Japanese callsign: 48, 49, 50 for JD1..., else by the first digit
// anywhere in the callsign (7K1ABC -> call area 7, 8J1ABC -> 1). Empty without a digit.
QList<int> jidxPrefecturesFor(QStringView callsign);

// The 49 US codes (contiguous states and DC) and the 14 Canadian codes.
const QStringList& arrlUsStateCodes();
const QStringList& arrlCanadianProvinceCodes();
const QSet<QString>& arrlStateProvinceCodes();
// The states of a US call area (0 to 9).
const QStringList& arrlUsStatesForCallArea(int digit);
// The DX power values, in watts: 100, 200, 400, 500, 1000, 1500.
const QStringList& arrlDxPowerValues();
// Trimmed and upper-cased, one of arrlStateProvinceCodes.
bool isValidArrlStateProvince(QStringView text);

}  // namespace voxpile
