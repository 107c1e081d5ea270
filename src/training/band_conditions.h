// What the band does to the signals of a session beyond the receiver itself: fading (QSB), static
// crashes (QRN), other stations bleeding through (QRM) and stations of very different strength.
// Each is on or off; with all of them and the receiver filter off the session sounds plain: the
// clips as recorded with the difficulty's noise, tempo and fading, nothing more.
#pragma once

#include <QList>
#include <QString>

namespace voxpile {

class AppSettings;

struct BandConditions {
  bool qsb = true;
  bool qrn = true;
  bool qrm = true;
  bool signalSpread = true;
  // The receiver's 300 to 2700 Hz passband; off: full band.
  bool receiverFilter = true;

  static BandConditions allOff() { return {false, false, false, false, false}; }
  bool isPlain() const { return !qsb && !qrn && !qrm && !signalSpread && !receiverFilter; }

  static BandConditions fromSettings(const AppSettings& settings);
  void save(AppSettings& settings) const;

  friend bool operator==(const BandConditions&, const BandConditions&) = default;
};

// One switch of the Band conditions card: its settings id, its label and what it does.
struct BandConditionInfo {
  QString id;
  QString label;
  QString description;
  bool BandConditions::* flag;
};

// The switches in the order they are shown.
const QList<BandConditionInfo>& bandConditionInfos();

}  // namespace voxpile
