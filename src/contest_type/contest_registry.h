// The five contests the trainer knows, in menu order.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "contest_type/contest_definition.h"

namespace voxpile {

class ContestRegistry {
 public:
  // The contest used when none is stored, and for unknown ids.
  static constexpr QStringView kDefaultContestId = u"CQ-WPX";

  // CQ WPX, CQ WW, ARRL DX, IARU HF, JIDX: also the order of the contest menu. The definitions
  // live as long as the program.
  static const QList<const ContestDefinition*>& all();
  // The definition whose id equals `id` exactly (case-sensitive); CQ WPX for any other text.
  static const ContestDefinition& byId(QStringView id);
};

}  // namespace voxpile
