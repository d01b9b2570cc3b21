# A desktop session of its own for the desktop tests and the start-up benchmark: a virtual X server
# (Xvfb) with a tray host (trayer) in the bottom right corner, a home folder of its own, and
# clean-up of everything started at the end. Sourced, not run:
#   source tests/desktop/x11_session.sh
#   x11_session_start || exit 1     # sets DISPLAY, HOME and the XDG folders under $work
# Provides: $work (a scratch folder), pids (started processes, killed at exit), check NAME CMD...,
# until_true SECONDS CMD..., tray_icon (the program's icon window in the tray, if any) and
# icon_centre WINDOW (x y of its middle).

work=$(mktemp -d)
pids=()
passed=0
failed=0

x11_session_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  # A browser left behind by a program that did not end names this run's folder in its profile.
  pkill -KILL -f -- "--user-data-dir=$work/" 2>/dev/null
  rm -rf "$work"
}
trap x11_session_cleanup EXIT

check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    failed=$((failed + 1))
  fi
}

until_true() {  # until_true SECONDS COMMAND...: retries the command every 0.05 s.
  local end=$((SECONDS + $1))
  shift
  while ((SECONDS <= end)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# A home of its own under $work (NAME tells several apart); the toolkit and the font libraries
# keep some memory to the end of the process, so leak checks are off for the programs run here.
x11_session_home() {  # x11_session_home [NAME]
  local home="$work/${1:-home}"
  mkdir -p "$home/home" "$home/data" "$home/config" "$home/run"
  chmod 700 "$home/run"
  export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
  export ASAN_OPTIONS="detect_leaks=0"
}

x11_session_start() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  until_true 10 test -s "$work/display" || { echo "FAILED: Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
    --SetDockType true --transparent false >/dev/null 2>&1 &
  pids+=($!)
  panel_up() { xwininfo -root -tree | grep -q '("panel" "trayer")'; }
  until_true 10 panel_up || { echo "FAILED: trayer did not start"; return 1; }
  x11_session_home
}

tray_icon() {
  xwininfo -root -tree | awk '/"panel" "trayer"/ {inpanel=1} inpanel && /\("vornex" "Ad Vornex"\)/ {print $1; exit}'
}

icon_centre() {  # icon_centre WINDOW: "x y"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width/ {w=$2} /Height/ {h=$2} END {print x + int(w / 2), y + int(h / 2)}'
}
