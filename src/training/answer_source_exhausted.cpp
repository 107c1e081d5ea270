/*
 * Builds what() from the reason as UTF-8 and keeps the QString for reason().
 */
#include "training/answer_source_exhausted.h"

namespace voxpile {

AnswerSourceExhausted::AnswerSourceExhausted(const QString& reason)
    : std::runtime_error("AnswerSourceExhausted: " + reason.toStdString()), reason_(reason) {}

}  // namespace voxpile
