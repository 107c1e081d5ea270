#!/usr/bin/env bash
# The layer check passes a tree that includes only downwards and fails, naming the file and line,
# on an include that points up or sideways within one layer.
set -euo pipefail
check=${1:?path of scripts/check-layers}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/logging" "$tree/src/db" "$tree/src/settings" "$tree/src/audio" "$tree/tests/db" \
  "$tree/src/ui/widgets" "$tree/src/ui/training" "$tree/src/ui/settings" "$tree/src/ui/frame" "$tree/tests/ui/frame"
printf '#pragma once\n' > "$tree/src/logging/log.h"
printf '#include "logging/log.h"\n#include "db/other.h"\n#include "voxpile/build_info.h"\n' > "$tree/src/db/db.h"
printf '#include "db/db.h"\n#include "logging/log.h"\n' > "$tree/src/audio/player.cpp"
# The screens: shared controls at the bottom, the frame on top, a screen's test above them all.
printf '#include "audio/player.h"\n' > "$tree/src/ui/widgets/theme.h"
printf '#include "ui/widgets/theme.h"\n' > "$tree/src/ui/training/entry.h"
printf '#include "ui/widgets/theme.h"\n' > "$tree/src/ui/settings/column.h"
printf '#include "ui/training/entry.h"\n#include "ui/settings/column.h"\n' > "$tree/src/ui/frame/page.h"
printf '#include "ui/frame/page.h"\n' > "$tree/tests/ui/frame/page_test.cpp"

fail() { echo "FAILED: $*" >&2; exit 1; }

"$check" "$tree" > "$tree/out" 2>&1 || fail "a clean tree was refused: $(cat "$tree/out")"

# An upward include in a source file and one in a test, and a sideways one within layer 3.
printf '#pragma once\n\n#include "audio/player.h"\n' > "$tree/src/logging/bad.h"
printf '// test\n#include "audio/player.h"\n' > "$tree/tests/db/db_test.cpp"
printf '#include "settings/store.h"\n' > "$tree/src/db/sideways.cpp"
# Between screens: a screen reaching up into the frame, and one screen into another.
printf '#include "ui/frame/page.h"\n' > "$tree/src/ui/widgets/up.cpp"
printf '// entry\n\n#include "ui/settings/column.h"\n' > "$tree/src/ui/training/sideways.cpp"
if "$check" "$tree" > "$tree/out" 2>&1; then fail "upward includes were accepted"; fi
grep -q '^src/logging/bad.h:3: ' "$tree/out" || fail "no line for src/logging/bad.h:3 in: $(cat "$tree/out")"
grep -q '^tests/db/db_test.cpp:2: ' "$tree/out" || fail "no line for tests/db/db_test.cpp:2 in: $(cat "$tree/out")"
grep -q '^src/db/sideways.cpp:1: ' "$tree/out" || fail "no line for src/db/sideways.cpp:1 in: $(cat "$tree/out")"
grep -q '^src/ui/widgets/up.cpp:1: ui/widgets' "$tree/out" || fail "no line for src/ui/widgets/up.cpp:1 in: $(cat "$tree/out")"
grep -q '^src/ui/training/sideways.cpp:3: ui/training' "$tree/out" || fail "no line for src/ui/training/sideways.cpp:3 in: $(cat "$tree/out")"
[ "$(wc -l < "$tree/out")" -eq 5 ] || fail "expected five findings, got: $(cat "$tree/out")"
