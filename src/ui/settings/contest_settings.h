// The "Contest" and "Station" cards of the settings column: which contest is trained, and the
// operator's callsign and own exchange for it.
#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "contest_type/station_exchange_field.h"

namespace voxpile {

class AppSettings;
class ContestDefinition;
class ContestSettingCubit;
class DxccManager;
class Dropdown;
class FormattedLineEdit;
class MainSettingsCubit;
class OutlinedField;

namespace detail {

class StationCallsignCubit;

// The "Contest" card: the contest dropdown and the exchange the contest's callers send.
class ContestSettings : public QWidget {
  Q_OBJECT

 public:
  ContestSettings(ContestSettingCubit& cubit, QWidget* parent = nullptr);

  Dropdown& nameDropdown() const { return *name_; }
  QLineEdit& exchangeField() const { return *exchange_; }

 private:
  void show(const ContestDefinition& definition);

  ContestSettingCubit& cubit_;
  Dropdown* name_;
  QLineEdit* exchange_;
};

// One value of the operator's own exchange. Its text is fixed when it is made: the stored value,
// else the value the field derives from the callsign. Every edit stores the text.
class StationExchangeFieldInput : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 8;

  StationExchangeFieldInput(const QString& contestId, StationExchangeField field,
                            const QString& stationCallsign, AppSettings& settings,
                            const DxccManager& dxcc, QWidget* parent = nullptr);

  // Contest id, field key and callsign: an input lives as long as all three stay the same.
  static QString identity(const QString& contestId, const QString& fieldKey,
                          const QString& stationCallsign);
  const QString& identity() const { return identity_; }
  const StationExchangeField& field() const { return field_; }
  FormattedLineEdit& lineEdit() const { return *edit_; }
  OutlinedField& outlined() const { return *outlined_; }

  // Shows the stored value again when it was changed elsewhere than in this input.
  void reload();

 private:
  QString storedValue() const;
  QString resolvedValue() const;
  void showHelper();

  QString contestId_;
  StationExchangeField field_;
  QString callsign_;
  AppSettings& settings_;
  const DxccManager& dxcc_;
  QString identity_;
  QString lastStored_;  // the trimmed value this input last stored or showed
  FormattedLineEdit* edit_;
  OutlinedField* outlined_;
};

// The "Station" card: the callsign, then one input per value of the contest's own exchange.
class StationSettings : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxCallsignLength = 15;

  StationSettings(ContestSettingCubit& contest, StationCallsignCubit& callsign,
                  MainSettingsCubit& running, AppSettings& settings, const DxccManager& dxcc,
                  QWidget* parent = nullptr);

  FormattedLineEdit& callsignField() const { return *callsign_; }
  // The exchange inputs on show, in plan order.
  QList<StationExchangeFieldInput*> exchangeInputs() const;

  // Follows stored exchange values changed elsewhere.
  void reloadExchangeValues();

 private:
  // Makes the inputs match the plan of the current contest and callsign: an input whose identity
  // is unchanged stays, the others are replaced.
  void rebuildInputs();

  ContestSettingCubit& contest_;
  StationCallsignCubit& callsignCubit_;
  MainSettingsCubit& running_;
  AppSettings& settings_;
  const DxccManager& dxcc_;
  FormattedLineEdit* callsign_;
  QWidget* inputsBox_;
  QList<QPointer<StationExchangeFieldInput>> inputs_;
};

}  // namespace detail
}  // namespace voxpile
