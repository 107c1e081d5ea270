// One value of the operator's own exchange: a zone, a state or province, a power figure, ...
#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace voxpile {

class DxccManager;

class StationExchangeField {
 public:
  // The default value for a station callsign, or none.
  using DefaultFromCallsign =
      std::function<std::optional<QString>(const QString& stationCallsign, const DxccManager&)>;
  // Accepts or rejects the (trimmed) text of a non-numeric value.
  using Validator = std::function<bool(QStringView value)>;

  struct Params {
    QString key;
    QString label;
    bool numeric = false;
    std::optional<int> min;
    std::optional<int> max;
    int padWidth = 0;
    std::optional<QString> hint;
    DefaultFromCallsign defaultFromCallsign;
    Validator validator;
  };

  explicit StationExchangeField(Params params) : p_(std::move(params)) {}

  // Key of the value in StationExchangeConfig, e.g. "cqZone".
  const QString& key() const { return p_.key; }
  // Caption, also used in messages, e.g. "CQ Zone".
  const QString& label() const { return p_.label; }
  // The value is a whole number.
  bool numeric() const { return p_.numeric; }
  std::optional<int> min() const { return p_.min; }
  std::optional<int> max() const { return p_.max; }
  // Digits the number is zero-padded to in the built exchange; 0 for no padding.
  int padWidth() const { return p_.padWidth; }
  // Explanatory text shown under the input.
  const std::optional<QString>& hint() const { return p_.hint; }

  // The default for `stationCallsign`; none when the field has no default or the lookup fails.
  std::optional<QString> defaultFromCallsign(const QString& stationCallsign,
                                             const DxccManager& dxcc) const;
  // True when there is no validator.
  bool accepts(QStringView value) const { return !p_.validator || p_.validator(value); }

 private:
  Params p_;
};

}  // namespace voxpile
