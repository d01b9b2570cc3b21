#!/usr/bin/env bash
# The resident program as a user meets it on an X11 desktop: a virtual X server (Xvfb) with a
# tray host (trayer), both started here and stopped at the end, and a home of its own.
#   vornex_on_x11.sh VORNEX SCREENSHOT-FOLDER
# Checks: Ctrl+Shift held at start asks the reset question, answered by a key press; the tray
# icon is embedded in the tray; its menu opens from a synthesised right click; a second start
# hands over to the running one; "vornex quit", "Exit" in the tray menu and the end of the session
# each end it with its documents written. Screenshots of the question and of the tray menu are left
# in SCREENSHOT-FOLDER.
set -uo pipefail
VORNEX=$1
SHOTS=$2
for tool in Xvfb trayer xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$SHOTS"

source "$(dirname "$0")/x11_session.sh"
x11_session_start || exit 1

# A top-level window of the program other than its tray icon, wider than w pixels.
program_window() {  # program_window MIN-WIDTH
  xwininfo -root -tree | awk -v min="$1" '/\("vornex" "Ad Vornex"\)/ {
      split($0, a, ")  "); split(a[2], g, "x"); if (g[1] + 0 > min) { print $1; exit } }'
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
  read -r x y < <(icon_centre "$icon")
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

# Starts the program anew (its icon in $icon, its documents' times set back) and, after HOW has
# ended it, checks that it ended with 0 and wrote its documents.
start_resident() {  # start_resident NAME
  "$VORNEX" >"$work/$1.out" 2>&1 &
  resident=$!
  pids+=($resident)
  check "a new start shows its tray icon" until_true 15 find_icon
  docs_aged
}
resident_ended() { ! kill -0 "$resident" 2>/dev/null; }
ends_with_documents_written() {  # ends_with_documents_written HOW
  check "$1 ends the program" until_true 15 resident_ended
  wait "$resident" 2>/dev/null
  check "it ended with 0" test $? -eq 0
  check "its documents were written as it ended" docs_written
}

# 6. The tray menu acts: "Exit", picked by its access key.
start_resident third
if [ -n "$icon" ]; then
  read -r x y < <(icon_centre "$icon")
  xdotool mousemove "$x" "$y" click 3
fi
check "the menu opens again" until_true 10 menu_open
xdotool key x
ends_with_documents_written "Exit in the tray menu"

# 7. The end of the session (a SIGTERM, as at logout).
start_resident fourth
kill -TERM "$resident"
ends_with_documents_written "SIGTERM"

# 8. The command line.
check "--help answers 0" "$VORNEX" --help >/dev/null
check "--version names the program" bash -c "'$VORNEX' --version | grep -q '^Ad Vornex '"
"$VORNEX" open -xyz >/dev/null 2>&1
check "an address that looks like an option is refused" test $? -eq 64
"$VORNEX" nonsense >/dev/null 2>&1
check "an unknown command line is a usage error" test $? -eq 64

echo "checks passed: $passed, failed: $failed"
[ "$failed" -eq 0 ]
