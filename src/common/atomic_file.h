// Replacing a file's contents in one step.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace voxpile {

// Writes `bytes` to `path` through a temporary file beside it that takes the file's place only
// once every byte is on disk: a failed write leaves any earlier file as it was. The folder must
// exist. Returns the error text, or none. Blocks on the disk: run it on a worker.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace voxpile
