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

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
  --SetDockType true --transparent false >/dev/null 2>&1 &
pids+=($!)
until xwininfo -root -tree | grep -q '("panel" "trayer")'; do sleep 0.05; done

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
now_ms() { date +%s%3N; }

: >"$work/added"; : >"$work/embedded"; : >"$work/rss"
for run in $(seq "$RUNS"); do
  home="$work/home$run"
  mkdir -p "$home/data" "$home/config" "$home/run"
  chmod 700 "$home/run"
  export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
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
