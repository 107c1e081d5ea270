// The contest chosen in the settings column.
#pragma once

#include <QObject>
#include <QString>

#include "contest_type/contest_definition.h"

namespace voxpile {

class AppSettings;

// The contest chosen in the "Contest" card.
class ContestSettingCubit : public QObject {
  Q_OBJECT

 public:
  // `settings` must outlive the cubit.
  explicit ContestSettingCubit(AppSettings& settings, QObject* parent = nullptr);

  const ContestDefinition& state() const { return *definition_; }

  // Stores `id` as the contest; the state becomes its definition (CQ WPX for an unknown id).
  void changeContest(const QString& id);
  // Takes the stored contest when it differs from the state (it was changed elsewhere).
  void reload();

 signals:
  void changed(const voxpile::ContestDefinition& definition);

 private:
  void setState(const ContestDefinition& definition);

  AppSettings& settings_;
  const ContestDefinition* definition_;
};

}  // namespace voxpile
