#!/usr/bin/env bash
# Start-up time and idle memory of the resident program on an X11 desktop (a virtual X server
# with a tray host, started here). Build a release tree first:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/release -j2 --target vornex
#   bash bench/desktop_startup.sh build/release/app/vornex/vornex [RUNS]
# For each run: the time from exec to the tray icon handed to the tray (the program's own report),
# the time until the icon is embedded in the tray (seen from outside, polled every 5 ms), and the
# resident memory after three idle seconds with no browser window. Prints every run and the medians.
set -uo pipefail
VORNEX=$(realpath "$1")
RUNS=${2:-5}
for tool in Xvfb trayer xwininfo; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done

source "$(dirname "$0")/../tests/desktop/x11_session.sh"
x11_session_start || exit 1

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
now_ms() { date +%s%3N; }

: >"$work/added"; : >"$work/embedded"; : >"$work/rss"
for run in $(seq "$RUNS"); do
  x11_session_home "home$run"
  start=$(now_ms)
  VORNEX_REPORT_STARTUP=1 "$VORNEX" >"$work/out$run" 2>&1 &
  pid=$!
  embedded=""
  while (($(now_ms) - start < 20000)); do
    if xwininfo -root -tree | awk '/"panel" "trayer"/ {p=1} p && /\("vornex"/ {f=1} END {exit !f}'; then
      embedded=$(($(now_ms) - start))
      break
    fi
    sleep 0.005
  done
  if [ -z "$embedded" ]; then
    echo "run $run: no tray icon within 20 s"; cat "$work/out$run"; kill "$pid" 2>/dev/null; exit 1
  fi
  sleep 3
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  added=$(sed -n 's/.*tray icon added after \([0-9]*\) ms.*/\1/p' "$work/out$run")
  echo "run $run: tray icon added after ${added} ms, embedded after ${embedded} ms, idle RSS $((rss / 1024)) MB (${rss} kB)"
  echo "$added" >>"$work/added"; echo "$embedded" >>"$work/embedded"; echo "$rss" >>"$work/rss"
  "$VORNEX" quit >/dev/null 2>&1
  wait "$pid" 2>/dev/null
done
echo "phases of the last run:"; sed 's/^/  /' "$work/out$RUNS"
echo "median: tray icon added after $(median <"$work/added") ms, embedded after $(median <"$work/embedded") ms," \
  "idle RSS $(($(median <"$work/rss" | cut -d. -f1) / 1024)) MB (target: icon within 250 ms, at most 40 MB)"
