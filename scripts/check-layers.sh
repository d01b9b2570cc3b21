#!/usr/bin/env bash
# The layering check: fails when a file includes a header of a layer above its own, or when a file
# outside the platform implementations includes an operating-system or third-party header.
#
#   common            may include common
#   platform          the contract (src/platform/*.h) and its implementations (src/platform/*/:
#                     dom, sim, posix, cdp, qt): platform, common
#   store             store, platform, common
#   state             state, store, platform, common
#   the subsystems    browser, cookies, cleaning, notifier, config, password: each other and
#                     everything below, never doubles, shell or app
#   doubles           the seams' test doubles: the subsystems and everything below
#   shell             everything under src/ but doubles
#   app               everything
#
# Below app, only the platform implementations name one another: the contract and every other layer
# reach the platform through the contract alone (an include of platform/sim/..., platform/posix/...
# is refused there), and only app/ and tests/ (which this check does not read) include doubles/.
#
# Outside src/platform/*/ (the implementations), the only headers in angle brackets are the
# standard library's and the XML libraries' (libxml/, libxslt/).
#
# Usage: scripts/check-layers.sh [SOURCE-ROOT]   (default: the repository holding this script)
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2

# One pass over every #include line of src/ and app/ ("FILE:LINE:TEXT").
find ./src ./app -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include' |
  awk -F: '
    BEGIN {
      subsystems = "browser cookies cleaning notifier config password"
      allowed["common"] = "common"
      allowed["platform"] = "platform common"
      allowed["store"] = "store platform common"
      allowed["state"] = "state store platform common"
      n = split(subsystems, subs, " ")
      for (i = 1; i <= n; i++) allowed[subs[i]] = subsystems " state store platform common"
      allowed["doubles"] = "doubles " subsystems " state store platform common"
      allowed["shell"] = "shell " subsystems " state store platform common"
      failures = 0
    }
    function fail(msg) { print "layering: " msg > "/dev/stderr"; failures++ }
    {
      file = $1; sub(/^\.\//, "", file); line = $2
      text = $0; sub(/^[^:]*:[^:]*:/, "", text)
      if (file ~ /^app\//) layer = "app"
      else { layer = file; sub(/^src\//, "", layer); sub(/\/.*/, "", layer) }
      if (match(text, /"[^"]*"/)) {
        inc = substr(text, RSTART + 1, RLENGTH - 2)
        if (index(inc, "/") == 0 || layer == "app") next
        folder = inc; sub(/\/.*/, "", folder)
        if (folder == "app" || folder == "scenario") { fail(file ":" line " includes " inc ": only app/ includes app/"); next }
        # A platform implementation by name: only the implementations themselves, app/ and tests/.
        if (inc ~ /^platform\/[^\/]+\// && file !~ /^src\/platform\/[^\/]+\//) {
          fail(file ":" line " includes " inc ": only app/ and tests/ name a platform implementation"); next
        }
        if (folder == "doubles" && layer != "doubles") {
          fail(file ":" line " includes " inc ": only app/ and tests/ include the test doubles"); next
        }
        if (!(layer in allowed)) next
        if (index(" " allowed[layer] " ", " " folder " ") == 0)
          fail(file ":" line " includes " inc ": " layer " sits below " folder)
      } else if (match(text, /<[^>]*>/)) {
        inc = substr(text, RSTART + 1, RLENGTH - 2)
        # Operating-system and third-party headers belong to the platform implementations.
        if (file !~ /^src\// || file ~ /^src\/platform\/[^\/]+\//) next
        if (inc ~ /^(libxml|libxslt)\//) next
        if (inc ~ /\// || inc ~ /\.h$/ || inc ~ /[A-Z]/)
          fail(file ":" line " includes <" inc ">: only src/platform/*/ includes system or third-party headers")
      }
    }
    END {
      if (failures > 0) {
        print "layering: " failures " include(s) break the layers (see docs/architecture.md)" > "/dev/stderr"
        exit 1
      }
      print "layering: every include points down"
    }'
