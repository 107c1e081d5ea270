// The DXCC prefix table in its text form, "dxcc-tsv v1", and the copy built into the library.
//
// Lines end in LF (CR and CRLF are read too). A line starting with "#" is a comment; the first one
// is "#dxcc-tsv v1 rows=N". Empty lines are skipped. Every other line is one row:
//   prefix|entity|continent|cq zone|itu zone
// with the entity a decimal number; fields after the fifth are ignored. tools/make-dxcc-table
// writes data/dxcc.tsv, which cmake/embed_dxcc.cmake compiles in.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <stdexcept>
#include <utility>

#include "dxcc/prefix_row.h"

namespace voxpile {

// A row of the table that cannot be read: fewer than five fields, or an entity that is not a
// number. source() is the offending line.
class DxccFormatError : public std::runtime_error {
 public:
  DxccFormatError(const char* message, QByteArray source)
      : std::runtime_error(message), source_(std::move(source)) {}

  const QByteArray& source() const { return source_; }

 private:
  QByteArray source_;
};

// The table as built into the library (defined by the file cmake/embed_dxcc.cmake generates).
QByteArrayView embeddedDxccTable();

// The rows of `text` (UTF-8) in order. Zones that are not numbers are read as absent. Throws
// DxccFormatError on a malformed row.
QList<PrefixRow> parsePrefixRows(QByteArrayView text);
// The rows of the built-in table.
QList<PrefixRow> parsePrefixRows();

}  // namespace voxpile
