// The session file reader: any bytes give a read file or a SessionFileError, and a file that reads
// writes itself out again so that it reads back the same, its digest matching.
#include <QByteArray>

#include "fuzz_check.h"
#include "training/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  voxpile::SessionFile::Read read;
  try {
    read = voxpile::SessionFile::decode(bytes);
  } catch (const voxpile::SessionFileError&) {
    return 0;
  }
  const QByteArray written = read.file.encode();
  const voxpile::SessionFile::Read again = voxpile::SessionFile::decode(written);
  FUZZ_CHECK(again.digestMatches);
  FUZZ_CHECK(again.file.encode() == written);
  return 0;
}
