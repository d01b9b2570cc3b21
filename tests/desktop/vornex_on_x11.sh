#!/usr/bin/env bash
# The resident program as a user meets it on an X11 desktop: a virtual X server (Xvfb) with a
# tray host (trayer), both started here and stopped at the end, and a home of its own.
#   vornex_on_x11.sh VORNEX SCREENSHOT-FOLDER
# Checks: Ctrl+Shift held at start asks the reset question, answered by a key press; the tray
# icon is embedded in the tray; its menu opens from a synthesised right click; a second start
# hands over to the running one; "vornex quit", "Exit" in the tray menu and the end of the session
# each end it with its documents written. Screenshots of
# the question and of the tray menu are left in SCREENSHOT-FOLDER.
set -uo pipefail
VORNEX=$1
SHOTS=$2
for tool in Xvfb trayer xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$SHOTS"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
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
# until SECONDS COMMAND...: retries the command every 0.1 s.
until_true() {
  local end=$((SECONDS + $1))
  shift
  while ((SECONDS <= end)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
until_true 10 test -s "$work/display" || { echo "FAILED: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
  --SetDockType true --transparent false >/dev/null 2>&1 &
pids+=($!)
panel_up() { xwininfo -root -tree | grep -q '("panel" "trayer")'; }
until_true 10 panel_up || { echo "FAILED: trayer did not start"; exit 1; }

mkdir -p "$work/home" "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
# The toolkit and the font libraries keep some memory to the end of the process.
export ASAN_OPTIONS="detect_leaks=0"

# A top-level window of the program other than its tray icon, wider than w pixels.
program_window() {  # program_window MIN-WIDTH
  xwininfo -root -tree | awk -v min="$1" '/\("vornex" "Ad Vornex"\)/ {
      split($0, a, ")  "); split(a[2], g, "x"); if (g[1] + 0 > min) { print $1; exit } }'
}
tray_icon() {
  xwininfo -root -tree | awk '/"panel" "trayer"/ {inpanel=1} inpanel && /\("vornex" "Ad Vornex"\)/ {print $1; exit}'
}

# 1. Ctrl+Shift held while it starts: the reset question, answered "No" with a key press.
xdotool keydown Control_L keydown Shift_L
"$VORNEX" >"$work/first.out" 2>&1 &
first=$!
pids+=($first)
box=""
find_box() { box=$(program_window 200); [ -n "$box" ]; }
check "Ctrl+Shift held at start asks the reset question" until_true 15 find_box
xdotool keyup Shift_L keyup Control_L
import -window root "$SHOTS/reset-question.png" 2>/dev/null
if [ -n "$box" ]; then
  xdotool windowfocus "$box"
  sleep 0.2
  xdotool key --window "$box" alt+n
fi
box_gone() { [ -z "$(program_window 200)" ]; }
check "a key press answers the question" until_true 10 box_gone

# 2. The tray icon, embedded in the tray host.
icon=""
find_icon() { icon=$(tray_icon); [ -n "$icon" ]; }
check "the tray icon is embedded in the tray" until_true 15 find_icon

# 3. Its menu, from a right click on the icon.
if [ -n "$icon" ]; then
  read -r x y < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                            /Width/ {w=$2} /Height/ {h=$2} END {print x + int(w / 2), y + int(h / 2)}')
  xdotool mousemove "$x" "$y" click 3
fi
menu_open() { [ -n "$(program_window 100)" ]; }
check "a right click on the icon opens the menu" until_true 10 menu_open
import -window root "$SHOTS/tray-menu.png" 2>/dev/null
xdotool key Escape
menu_closed() { [ -z "$(program_window 100)" ]; }
check "Escape closes the menu" until_true 10 menu_closed

# 4. A second start hands over to the running one and ends.
timeout 20 "$VORNEX" >"$work/second.out" 2>&1
check "a second start hands over and ends with 0" test $? -eq 0
check "the first keeps running" kill -0 "$first"

# 5. "vornex quit" ends the running one, its documents written at the end (their times are set
# back first, so a document written only at start-up does not count).
data="$XDG_DATA_HOME/Ad Vornex"
docs_aged() { touch -d '2001-01-01 00:00' "$data"/*.xml; }
docs_written() { [ -n "$(find "$data" -name '*.xml' -newermt '2001-01-02' 2>/dev/null)" ]; }
docs_aged
timeout 20 "$VORNEX" quit >"$work/quit.out" 2>&1
check "vornex quit ends with 0" test $? -eq 0
first_ended() { ! kill -0 "$first" 2>/dev/null; }
check "the running instance has ended" until_true 10 first_ended
wait "$first" 2>/dev/null
check "the running instance ended with 0" test $? -eq 0
docs=$(ls "$data" 2>/dev/null | grep -c '\.xml$')
check "its eight documents are there" test "$docs" -eq 8
check "its documents were written as it ended" docs_written

# 6. The tray menu acts: "Exit", picked by its access key, ends the program with its documents written.
"$VORNEX" >"$work/third.out" 2>&1 &
third=$!
pids+=($third)
check "a new start shows its tray icon" until_true 15 find_icon
docs_aged
if [ -n "$icon" ]; then
  read -r x y < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                            /Width/ {w=$2} /Height/ {h=$2} END {print x + int(w / 2), y + int(h / 2)}')
  xdotool mousemove "$x" "$y" click 3
fi
check "the menu opens again" until_true 10 menu_open
xdotool key x
third_ended() { ! kill -0 "$third" 2>/dev/null; }
check "Exit in the tray menu ends the program" until_true 15 third_ended
wait "$third" 2>/dev/null
check "it ended with 0" test $? -eq 0
check "its documents were written as it ended" docs_written

# 7. The end of the session (a SIGTERM, as at logout) ends it the same way.
"$VORNEX" >"$work/fourth.out" 2>&1 &
fourth=$!
pids+=($fourth)
check "another start shows its tray icon" until_true 15 find_icon
docs_aged
kill -TERM "$fourth"
fourth_ended() { ! kill -0 "$fourth" 2>/dev/null; }
check "SIGTERM ends the program" until_true 15 fourth_ended
wait "$fourth" 2>/dev/null
check "it ended with 0" test $? -eq 0
check "its documents were written as it ended" docs_written

# 8. The command line.
check "--help answers 0" "$VORNEX" --help >/dev/null
check "--version names the program" bash -c "'$VORNEX' --version | grep -q '^Ad Vornex '"
"$VORNEX" open -xyz >/dev/null 2>&1
check "an address that looks like an option is refused" test $? -eq 64
"$VORNEX" nonsense >/dev/null 2>&1
check "an unknown command line is a usage error" test $? -eq 64

echo "checks passed: $passed, failed: $failed"
[ "$failed" -eq 0 ]
