/*
 * Ties each band condition's settings id and display texts to its member through one table.
 * Loading and saving both walk that table, so an entry added there needs no further code in
 * either. A member without an entry keeps its default on load and is not saved.
 */
#include "training/band_conditions.h"

#include "settings/app_settings.h"

namespace voxpile {

const QList<BandConditionInfo>& bandConditionInfos() {
  // Built on the first call and shared afterwards, so the returned reference stays valid until
  // program exit.
  static const QList<BandConditionInfo> infos{
      {QStringLiteral("qsb"), QStringLiteral("QSB"),
       QStringLiteral("Signals fade slowly in and out, each station at its own pace."),
       &BandConditions::qsb},
      {QStringLiteral("qrn"), QStringLiteral("QRN"),
       QStringLiteral("Static crashes in the band noise."), &BandConditions::qrn},
      {QStringLiteral("qrm"), QStringLiteral("QRM"),
       QStringLiteral("Other stations' speech bleeds through, sometimes off frequency."),
       &BandConditions::qrm},
      {QStringLiteral("signal_spread"), QStringLiteral("Signal spread"),
       QStringLiteral("Strong and weak stations, as on a real band, instead of one level."),
       &BandConditions::signalSpread},
      {QStringLiteral("receiver_filter"), QStringLiteral("Receiver filter"),
       QStringLiteral("Everything heard passes an SSB receiver's 300 to 2700 Hz passband."),
       &BandConditions::receiverFilter},
  };
  return infos;
}

BandConditions BandConditions::fromSettings(const AppSettings& settings) {
  BandConditions conditions;
  for (const BandConditionInfo& info : bandConditionInfos()) {
    // A pointer to member picks the target: the "qrn" entry assigns conditions.qrn.
    conditions.*info.flag = settings.bandCondition(info.id);
  }
  return conditions;
}

void BandConditions::save(AppSettings& settings) const {
  // Flags that are off are passed on too, so switching a condition off replaces an earlier on.
  for (const BandConditionInfo& info : bandConditionInfos()) {
    settings.setBandCondition(info.id, this->*info.flag);
  }
}

}  // namespace voxpile
