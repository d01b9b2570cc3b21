#!/usr/bin/env bash
# The layering check finds what it must: a small tree with one include of each forbidden kind, and
# one with only allowed includes.
set -uo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{platform/sim,platform/posix,platform/dom,store,state,browser,config,shell,common,doubles} \
  "$tree"/app/scenario
put() { printf '%b' "$2" >"$tree/$1"; }

# Allowed: each layer includes what sits below it.
put src/common/A.h '#include <string>\n'
put src/platform/IX.h '#include "common/A.h"\n'
put src/platform/posix/P.cpp '#include <unistd.h>\n#include "platform/IX.h"\n'
put src/store/S.cpp '#include <libxml/tree.h>\n#include "platform/IX.h"\n'
put src/state/T.h '#include "store/S.h"\n'
put src/browser/B.cpp '#include "state/T.h"\n#include "notifier/N.h"\n'
put src/shell/M.cpp '#include "browser/B.h"\n#include "config/C.h"\n'
put app/scenario/R.cpp '#include "shell/M.h"\n#include "scenario/Q.h"\n#include "platform/sim/S.h"\n#include "doubles/D.h"\n'
put src/platform/sim/S.cpp '#include "platform/dom/N.h"\n#include "platform/IX.h"\n'
put src/doubles/D.h '#include "browser/B.h"\n#include "config/C.h"\n'
if ! out="$(bash "$check" "$tree" 2>&1)"; then
  echo "FAILED: an allowed tree was refused:"; echo "$out"; exit 1
fi

# Forbidden: upward includes, app outside app, system headers outside the platform implementations.
put src/platform/sim/U.cpp '#include "shell/basMain.h"\n'
put src/browser/V.h '#include "shell/frmMM.h"\n'
put src/config/W.h '#include "shell/basMain.h"\n#include "scenario/Runner.h"\n'
put src/store/X.cpp '#include "browser/B.h"\n'
put src/common/Y.cpp '#include "platform/IX.h"\n'
put src/shell/Z.cpp '#include <unistd.h>\n'
put src/browser/V2.cpp '#include "platform/sim/SimDesktop.h"\n'
put src/shell/Z2.cpp '#include "platform/posix/PosixFiles.h"\n#include "doubles/Report.h"\n'
put src/platform/IZ.h '#include "platform/posix/P.h"\n'
put src/config/W2.cpp '#include "doubles/D.h"\n'
out="$(bash "$check" "$tree" 2>&1)"
status=$?
[ "$status" -eq 1 ] || { echo "FAILED: exit status $status, not 1"; echo "$out"; exit 1; }
for want in "src/platform/sim/U.cpp:1 includes shell/basMain.h" "src/browser/V.h:1 includes shell/frmMM.h" \
  "src/config/W.h:1 includes shell/basMain.h" "src/config/W.h:2 includes scenario/Runner.h: only app/" \
  "src/store/X.cpp:1 includes browser/B.h" "src/common/Y.cpp:1 includes platform/IX.h" \
  "src/shell/Z.cpp:1 includes <unistd.h>" \
  "src/browser/V2.cpp:1 includes platform/sim/SimDesktop.h: only app/ and tests/ name a platform implementation" \
  "src/shell/Z2.cpp:1 includes platform/posix/PosixFiles.h: only app/" \
  "src/shell/Z2.cpp:2 includes doubles/Report.h: only app/ and tests/ include the test doubles" \
  "src/platform/IZ.h:1 includes platform/posix/P.h" "src/config/W2.cpp:1 includes doubles/D.h" \
  "12 include(s) break the layers"; do
  grep -qF "$want" <<<"$out" || { echo "FAILED: no \"$want\" in:"; echo "$out"; exit 1; }
done
echo "the layering check refuses every upward include and accepts the rest"
