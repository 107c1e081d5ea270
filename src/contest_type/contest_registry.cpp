/*
 * Owns the single instance of each contest definition and finds them by id. The instances are
 * function-local statics built on the first call of all(), so the pointers handed out stay valid
 * afterwards and byId can return plain references.
 */
#include "contest_type/contest_registry.h"

#include "contest_type/arrl_dx_definition.h"
#include "contest_type/cq_wpx_definition.h"
#include "contest_type/cq_ww_ssb_definition.h"
#include "contest_type/iaru_hf_definition.h"
#include "contest_type/jidx_ssb_definition.h"

namespace voxpile {

const QList<const ContestDefinition*>& ContestRegistry::all() {
  static const CqWpxDefinition cqWpx{};
  static const CqWwSsbDefinition cqWwSsb{};
  static const ArrlDxDefinition arrlDx{};
  static const IaruHfDefinition iaruHf{};
  static const JidxSsbDefinition jidxSsb{};
  static const QList<const ContestDefinition*> definitions = {&cqWpx, &cqWwSsb, &arrlDx, &iaruHf,
                                                              &jidxSsb};
  return definitions;
}

const ContestDefinition& ContestRegistry::byId(QStringView id) {
  for (const ContestDefinition* definition : all()) {
    if (definition->id() == id) return *definition;
  }
  // The fallback is the first list entry, so CQ WPX has to stay first to agree with
  // kDefaultContestId.
  return *all().first();
}

}  // namespace voxpile
