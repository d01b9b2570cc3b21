#!/usr/bin/env bash
# The resident program watching the real browser: on a virtual X server (Xvfb) with a tray host
# (trayer), a loopback web server and a headless Chromium that the program starts itself, all
# stopped at the end, with a home of its own.
#   vornex_blocks_popup.sh VORNEX LOOPBACK-PAGES SCREENSHOT-FOLDER
# Checks: an address handed to the running program opens in the browser it watches; the page's
# pop-up on load is cancelled before its request reaches the server; the program learns a block
# rule for it and shows it in the notifier window; at "vornex quit" the rule is in the adcontrol
# document, marked as shown by the notifier, and the browser has ended with the program. A
# screenshot of the notifier is left in SCREENSHOT-FOLDER.
set -uo pipefail
VORNEX=$1
PAGES=$2
SHOTS=$3
CHROMIUM=${VORNEX_BROWSER:-/usr/bin/chromium}
for tool in Xvfb trayer xwininfo import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$CHROMIUM" ] || { echo "SKIP: Chromium is not installed at $CHROMIUM"; exit 77; }
mkdir -p "$SHOTS"

source "$(dirname "$0")/x11_session.sh"
x11_session_start || exit 1

"$PAGES" "$work/port" "$work/served" &
pids+=($!)
until_true 10 test -s "$work/port" || { echo "FAILED: the loopback server did not start"; exit 1; }
site="http://127.0.0.1:$(head -n1 "$work/port")"
touch "$work/served"

export VORNEX_BROWSER="$CHROMIUM" VORNEX_BROWSER_HEADLESS=1

"$VORNEX" >"$work/vornex.out" 2>&1 &
program=$!
pids+=($program)
icon_up() { [ -n "$(tray_icon)" ]; }
check "the program is up with its tray icon" until_true 20 icon_up

# 1. An address handed to the running program opens in the browser it watches.
timeout 60 "$VORNEX" open "$site/" >"$work/open.out" 2>&1
check "vornex open hands the address over" test $? -eq 0
page_served() { grep -qx '/' "$work/served"; }
check "the page is requested by the watched browser" until_true 60 page_served

# 2. The pop-up the page opens on load is cancelled, and the notifier shows the rule learned.
notifier_window() { xwininfo -root -tree | grep '"Ad Vornex Notifier"' | grep -v ' 1x1+'; }
notifier_shown() { [ -n "$(notifier_window)" ]; }
check "the notifier window shows the blocked pop-up" until_true 30 notifier_shown
# The pop-up asks for its page within moments of the load; a few seconds show it never did.
sleep 3
import -window root "$SHOTS/notifier-popup-blocked.png" 2>/dev/null
check "the pop-up's page was never requested" bash -c "! grep -qx /popup.html '$work/served'"

# 3. Quitting writes the rule and the notifier's place, and ends the browser with the program.
timeout 30 "$VORNEX" quit >"$work/quit.out" 2>&1
check "vornex quit ends with 0" test $? -eq 0
ended() { ! kill -0 "$program" 2>/dev/null; }
check "the program has ended" until_true 20 ended
browser_gone() { ! pgrep -f -- "--user-data-dir=$work/" >/dev/null; }
check "the browser it started has ended with it" until_true 20 browser_gone
doc=$(ls "$XDG_DATA_HOME/Ad Vornex/"*_adcontrol.xml 2>/dev/null | head -n1)
learned_rule() {
  # One learned record: a block on the loopback site, not shown again (temp "Yes").
  tr -d '\n\t' <"$doc" | sed 's#</links>#</links>\n#g' | grep '<auto_added>Yes</auto_added>' |
    grep '<action>Block</action>' | grep '<type>PopUp</type>' | grep '127\.0\.0\.1' | grep -q '<temp>Yes</temp>'
}
check "the adcontrol document holds the learned block rule" learned_rule

if ((failed > 0)); then
  echo "--- program output"; cat "$work/vornex.out"
  echo "--- requests served"; cat "$work/served"
  [ -n "$doc" ] && { echo "--- $doc"; cat "$doc"; }
fi
echo "checks passed: $passed, failed: $failed"
[ "$failed" -eq 0 ]
