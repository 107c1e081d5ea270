# Embeds data/dxcc.tsv into voxpile_app, so the program never reads data/ at run time.
#
# Included from CMakeLists.txt after add_library(voxpile_app ...): adds a build step that turns the
# table into generated/dxcc/dxcc_table_data.cpp, which defines voxpile::embeddedDxccTable()
# (declared in src/dxcc/dxcc_table.h). The step reruns whenever the table or this file changes.
#
# The same file is the build step's script: run with -P, it reads DXCC_INPUT and writes DXCC_OUTPUT.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${DXCC_INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # A byte array rather than a string literal: compilers need not take literals over 64 KiB.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
  string(REGEX REPLACE "(${line_of_bytes})" "\\1\n  " bytes "${bytes}")
  set(content "// Generated from data/dxcc.tsv by cmake/embed_dxcc.cmake. Do not edit.
#include <QByteArrayView>

namespace voxpile {
namespace {

const unsigned char kDxccTable[${size} + 1] = {
  ${bytes}0x00};

}  // namespace

QByteArrayView embeddedDxccTable() { return QByteArrayView(kDxccTable, ${size}); }

}  // namespace voxpile
")
  file(WRITE "${DXCC_OUTPUT}.tmp" "${content}")
  file(COPY_FILE "${DXCC_OUTPUT}.tmp" "${DXCC_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${DXCC_OUTPUT}.tmp")
  return()
endif()

set(VOXPILE_DXCC_TABLE "${CMAKE_SOURCE_DIR}/data/dxcc.tsv")
set(VOXPILE_DXCC_SOURCE "${CMAKE_BINARY_DIR}/generated/dxcc/dxcc_table_data.cpp")
add_custom_command(
  OUTPUT "${VOXPILE_DXCC_SOURCE}"
  COMMAND "${CMAKE_COMMAND}" -DDXCC_INPUT=${VOXPILE_DXCC_TABLE} -DDXCC_OUTPUT=${VOXPILE_DXCC_SOURCE}
          -P "${CMAKE_CURRENT_LIST_FILE}"
  DEPENDS "${VOXPILE_DXCC_TABLE}" "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Embedding data/dxcc.tsv"
  VERBATIM)
target_sources(voxpile_app PRIVATE "${VOXPILE_DXCC_SOURCE}")
