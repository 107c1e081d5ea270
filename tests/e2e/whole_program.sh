#!/usr/bin/env bash
# The whole program as a person uses it. Installs the build into a temporary prefix, starts the
# installed program under a private X server with a fresh home, and drives it with the mouse and
# the keyboard: types the station callsign, chooses CQ WW, sets a 1-minute session, presses RUN
# (Ctrl+R), works three stations (their calls and exchanges read from the "Answer served" lines the
# program writes to its log; the last one logged with a wrong zone on purpose), presses STOP
# (Ctrl+R), exports the session for verification from the review and checks it with
# `voxpile --verify` (then breaks the file and sees the check fail), shows the mistakes and plays the
# mistaken contact again, opens the past sessions, exports the session as Cabrillo and as ADIF
# through the save dialog, replays the session from there, and closes the window as a window manager
# would. Before the session it records the CQ in the voice keyer, the microphone being SDL's disk
# driver reading a spoken file, so that F1 sends the recording.
# At its end it starts the program again in voice mode and works one contact by voice: the call with
# the report and the thanks spoken into the microphone, the exchange typed.
# Afterwards it checks the database rows, the review kept in the settings, the two exported files
# and the log file. Every step leaves a screenshot for a person to look at.
#
#   tests/e2e/whole_program.sh BUILD_DIR CLOSE_WINDOW_TOOL [SCREENSHOT_DIR]
#
# CLOSE_WINDOW_TOOL is the built tests/e2e/close_window.cpp. SCREENSHOT_DIR defaults to
# BUILD_DIR/e2e-screenshots and is emptied first.
set -euo pipefail

build=$(cd "$1" && pwd)
close_window=$2
shots=${3:-$build/e2e-screenshots}

# Where the controls are, relative to the 1280x720 main window (with CQ WW chosen and the settings
# column scrolled to its top), and in the past sessions dialog.
readonly CONTEST_NAME_XY="1072 93"        # Contest card: the contest dropdown
readonly CALLSIGN_XY="1072 267"           # Station card: the callsign field
readonly DURATION_XY="1155 461"           # Options card: "Duration (min)", below the CQ Zone field
readonly MODE_XY="986 461"                # Options card: "Training mode", left of the duration
readonly RUN_XY="756 670"                 # RUN / STOP, at the foot of the rate column
readonly SHOW_MISTAKES_XY="500 432"       # the session review: "Show mistakes"
readonly REVIEW_EXPORT_XY="467 488"       # the session review: "Export log", below on the left
readonly COLUMN_MARGIN_XY="900 300"       # the settings column's left margin, clear of any control
readonly PAST_SESSIONS_XY="1019 74"       # "Review past sessions", column scrolled to its end
                                          # and back up three steps (over the band conditions)
readonly PROGRESS_XY="1163 74"           # "Progress", beside "Review past sessions"
readonly MISHEAR_TAB_XY="185 74"          # the progress view's "What you mishear" tab, in it
readonly VOICE_KEYER_XY="990 46"          # "Voice keyer", column scrolled to its end and back
                                          # up four steps
readonly KEYER_RECORD_CQ_XY="455 155"     # the voice keyer dialog: the CQ row's Record button
readonly EXPORT_ICON_FROM_RIGHT=50        # the first row's export button in the past sessions
readonly EXPORT_ICON_Y=96                 # dialog: 50 left of its right edge, 96 down

readonly STATION_CALLSIGN=K1ABC
readonly CONTEST_ID=CQ-WW-SSB
readonly CONTACTS=3

# What the microphone hears: "C Q contest" with half a second of silence before and after.
speech=$(cd "$(dirname "$0")/../audio/fixtures" && pwd)/cq_contest_24k_s16le.raw
work=$(mktemp -d)
display_pid=""
program_pid=""
program_status=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$display_pid" ]; then kill "$display_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$shots"
mkdir -p "$shots"
shot_number=0
shot() {
  shot_number=$((shot_number + 1))
  import -window root "$shots/$(printf '%02d' "$shot_number")-$1.png" 2>/dev/null || true
}

log_file=""
home=""
# Keeps the exported files and the program's log beside the screenshots.
keep_files() {
  [ -n "$home" ] && cp "$home"/Documents/* "$shots"/ 2>/dev/null
  [ -n "$log_file" ] && cp "$log_file" "$shots/voxpile.log" 2>/dev/null
  return 0
}
fail() {
  echo "e2e: FAILED: $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null || true
  keep_files
  echo "e2e: screenshots in $shots" >&2
  if [ -n "$log_file" ] && [ -f "$log_file" ]; then
    echo "e2e: the program's log ends with:" >&2
    tail -n 40 "$log_file" | cut -c1-300 >&2
  fi
  [ -f "$work/program.out" ] && { echo "e2e: the program printed:" >&2; tail -n 20 "$work/program.out" >&2; }
  exit 1
}
step() { echo "e2e: $*"; }

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails after SECONDS.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# wait_until SECONDS DESCRIPTION COMMAND...: the same, ending the run when it times out.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  poll "$seconds" "$@" || fail "waited ${seconds} s for $what"
}

# --- Install, X server, fresh home ---------------------------------------------------------------
step "installing $build into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
program=$work/prefix/bin/voxpile
[ -x "$program" ] || fail "the installed program is not at $program"

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
display_pid=$!
export DISPLAY=":$display"
display_up() { xdpyinfo >/dev/null 2>&1; }
wait_until 10 "the X server" display_up

home=$work/home
mkdir -p "$home/Documents" "$work"/{config,data,cache,tmp}
settings_file=$work/config/voxpile/voxpile/settings.json
database=$work/data/voxpile/voxpile/db/voxpile_database.sqlite
log_file=$work/data/voxpile/voxpile/log/latest.log

step "starting $program"
start_program() {
  env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" TMPDIR="$work/tmp" VOXPILE_TEST_LOG_FOCUS=1 \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIOFILEIN="$speech" \
    "$program" >>"$work/program.out" 2>&1 &
  program_pid=$!
}
start_program

log_has() { [ -f "$log_file" ] && grep -q -- "$1" "$log_file"; }
wait_until 30 "the training screen" log_has 'msg="training screen shown"'
window=""
find_window() { window=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Voxpile$' 2>/dev/null | head -n1); [ -n "$window" ]; }
wait_until 10 "the main window" find_window
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ] || fail "the main window is ${WIDTH}x${HEIGHT}, not 1280x720"
shot start

# click X Y [WINDOW]: a left click at a point of the main window (or of WINDOW).
click() { xdotool mousemove --window "${3:-$window}" "$1" "$2" click 1; }
# shellcheck disable=SC2086
click_at() { local xy=$1; click ${xy% *} ${xy#* } "${2:-$window}"; }

setting() { [ -f "$settings_file" ] && jq -r --arg key "$1" '.[$key] // empty | tostring' "$settings_file"; }
setting_is() { [ "$(setting "$1")" = "$2" ]; }

# --- Settings column ---------------------------------------------------------------------------
step "typing the station callsign $STATION_CALLSIGN"
click_at "$CALLSIGN_XY"
xdotool type --delay 40 "$STATION_CALLSIGN"
wait_until 5 "the callsign in the settings" setting_is setting_station_callsign "$STATION_CALLSIGN"

step "choosing CQ WW"
click_at "$CONTEST_NAME_XY"
sleep 0.5
shot contest-list
xdotool key Down Return
wait_until 5 "the contest in the settings" setting_is setting_contest_id "$CONTEST_ID"

step "setting the duration to 1 minute"
click_at "$DURATION_XY"
xdotool key ctrl+a
xdotool type 1
xdotool key Tab
wait_until 5 "the duration in the settings" setting_is setting_contest_duration 1
shot settings-filled

# The program logs every move of the focus (VOXPILE_TEST_LOG_FOCUS) with the widget's place in the
# column's scrolled content: Tab from the callsign field must go top to bottom, left to right in a
# row, until it leaves the column.
step "walking the Tab order of the settings column"
sleep 2.5
focus_mark=$(wc -l <"$log_file")
click_at "$CALLSIGN_XY"
sleep 0.3
for _ in $(seq 1 30); do xdotool key Tab; sleep 0.1; done
shot tab-walk-end
sleep 2.5
tail -n +"$((focus_mark + 1))" "$log_file" | grep 'msg="focus moved"' |
  sed -n 's/.* widget="\([^"]*\)".* x=\(-\?[0-9]*\) y=\(-\?[0-9]*\) content_x=\(-\?[0-9]*\) content_y=\(-\?[0-9]*\).*/\1|\2|\3|\4|\5/p' \
  >"$work/tab-order.txt"
tab_report=$(awk -F'|' -v left="${COLUMN_MARGIN_XY% *}" '
  $2 < left { if (n > 0) exit; next }
  {
    n++
    if (n > 1 && !($5 > py + 8 || ($5 >= py - 8 && $4 > px))) {
      printf "Tab goes from %s (%d,%d) back to %s (%d,%d)\n", pn, px, py, $1, $4, $5; bad = 1; exit
    }
    pn = $1; px = $4; py = $5
  }
  END { if (!bad) printf "%d\n", n }' "$work/tab-order.txt")
[[ "$tab_report" =~ ^[0-9]+$ ]] || fail "the Tab order of the settings column: $tab_report"
[ "$tab_report" -ge 8 ] || fail "Tab reached only $tab_report controls of the settings column"
step "  Tab visits $tab_report controls of the column in screen order"
cp "$work/tab-order.txt" "$shots/tab-order.txt"

# --- The voice keyer ---------------------------------------------------------------------------
step "recording the CQ in the voice keyer"
keyer=""
find_keyer() { keyer=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Voice keyer' 2>/dev/null | head -n1); [ -n "$keyer" ]; }
# scroll_near_column_end N: the settings column scrolled to its end, then N steps back up.
scroll_near_column_end() {
  local xy=$COLUMN_MARGIN_XY
  xdotool mousemove --window "$window" "${xy% *}" "${xy#* }"
  for _ in $(seq 1 25); do xdotool click 5; done
  for _ in $(seq 1 "$1"); do xdotool click 4; done
  sleep 0.5
}
# click_near_column_end N XY: clicks XY in the column scrolled so.
click_near_column_end() {
  scroll_near_column_end "$1"
  click_at "$2"
}
click_near_column_end 4 "$VOICE_KEYER_XY"
wait_until 10 "the voice keyer dialog" find_keyer
sleep 0.5
shot voice-keyer
click_at "$KEYER_RECORD_CQ_XY" "$keyer"
sleep 3.5   # the spoken file, read at the pace of a microphone
shot voice-keyer-recording
click_at "$KEYER_RECORD_CQ_XY" "$keyer"
wait_until 10 "the recording to be kept" log_has 'msg="Voice keyer message recorded" message="cq"'
sleep 0.5
shot voice-keyer-recorded
recording=$work/data/voxpile/voxpile/voice-keyer/$STATION_CALLSIGN/cq.wav
[ -s "$recording" ] || fail "no recording at $recording"
xdotool key Escape
keyer_gone() { ! xdotool search --all --onlyvisible --pid "$program_pid" --name '^Voice keyer' >/dev/null 2>&1; }
wait_until 5 "the voice keyer dialog to close" keyer_gone
# No window manager gives the focus back to the main window: a click in the column's margin does.
click_at "$COLUMN_MARGIN_XY"
sleep 0.3

# --- The session -------------------------------------------------------------------------------
# RUN and STOP by keyboard: the button takes no focus, Ctrl+R presses it.
step "pressing RUN with Ctrl+R"
xdotool key ctrl+r
run_clicked=$SECONDS
wait_until 15 "the session to start" log_has 'msg="Training started"'
run_id=$(grep 'msg="Training started"' "$log_file" | tail -n1 | sed -n 's/.* runId="\([^"]*\)".*/\1/p')
[ -n "$run_id" ] || fail "no runId in the \"Training started\" line"
grep 'msg="Training started"' "$log_file" | grep -q "contestId=\"$CONTEST_ID\"" ||
  fail "the session did not start with $CONTEST_ID"
shot running

sql() { sqlite3 -readonly -cmd ".timeout 5000" "$database" "$1"; }
logged_count() { sql "SELECT count(*) FROM qso_table WHERE run_id = '$run_id'"; }
answer_line() { grep "msg=\"Answer served\" runId=\"$run_id\" questionIndex=$1 " "$log_file" | tail -n1; }
has_answer() { [ -n "$(answer_line "$1")" ]; }
report_count() { grep -c 'msg="onTransition: from=[A-Za-z]* to=ReportMyExchange ' "$log_file" || true; }
reported_since() { [ "$(report_count)" -gt "$1" ]; }

xdotool key F1
calls=()
exchanges=()
logged=()   # the exchanges typed: the last contact is logged with a wrong zone on purpose
# work_station I WRONG: works the I-th station of the session $run_id, logging a wrong zone when
# WRONG is 1 and the call with its last letter wrong when WRONG is 2; sets call, exchange and typed.
work_station() {
  local i=$1 wrong=$2 line reports deadline
  # The log is written out every two seconds, so a station is read a little after it called.
  if ! poll 8 has_answer "$i"; then
    xdotool key F1  # nobody came: call CQ again
    wait_until 20 "station $i to call" has_answer "$i"
  fi
  line=$(answer_line "$i")
  call=$(sed -n 's/.* call="\([^"]*\)".*/\1/p' <<<"$line")
  exchange=$(sed -n 's/.* exchange="\([^"]*\)".*/\1/p' <<<"$line")
  [ -n "$call" ] && [ -n "$exchange" ] || fail "could not read station $i from: $line"
  typed=$exchange
  [ "$wrong" = 1 ] && typed=$(((10#$exchange % 40) + 1))
  typed_call=$call
  if [ "$wrong" = 2 ]; then
    if [ "${call: -1}" = Q ]; then typed_call=${call%?}X; else typed_call=${call%?}Q; fi
  fi
  step "station $i: $call sends $exchange, logged as $typed_call $typed"

  # Enter sends his call and my exchange once he has called; until then the program ignores it,
  # as it ignores the Enter pressed again while my exchange goes out.
  reports=$(report_count)
  xdotool type --delay 40 "$typed_call"
  deadline=$((SECONDS + 25))
  while [ "$(report_count)" -le "$reports" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$call was never answered with my exchange"
    xdotool key Return
    poll 3 reported_since "$reports" || true
  done
  xdotool key space    # RST 59, the cursor to Exchange
  xdotool type --delay 40 "$typed"
  # Enter logs the contact once his exchange has been heard; before that the program ignores it.
  deadline=$((SECONDS + 25))
  while [ "$(logged_count)" -lt "$i" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "contact $i ($call) was not logged"
    xdotool key Return
    sleep 1
  done
}
for i in $(seq 1 "$CONTACTS"); do
  work_station "$i" "$([ "$i" -eq "$CONTACTS" ] && echo 1 || echo 0)"
  calls+=("$call")
  exchanges+=("$exchange")
  logged+=("$typed")
  shot "contact-$i"
done

# A 1-minute session may already be ending; pressing the button then would start another one.
if [ $((SECONDS - run_clicked)) -lt 45 ]; then
  step "pressing STOP with Ctrl+R"
  xdotool key ctrl+r
  expected_end=stopped
else
  step "the minute is nearly over: waiting for the session to end"
  expected_end=duration_elapsed
fi
review_json() { setting setting_session_history | jq -r --arg id "$run_id" '.[] | fromjson | select(.runId == $id)' 2>/dev/null; }
has_review() { [ -n "$(review_json)" ]; }
wait_until 30 "the session's review in the settings" has_review
sleep 1
shot review
# card_width: the width of the review card on the main window, read across its middle row: the
# card is light, the screen behind it is dimmed by the scrim.
card_width() {
  import -window "$window" "$work/card.png" 2>/dev/null || return 1
  convert "$work/card.png" -crop "${WIDTH}x1+0+$((HEIGHT / 2))" -colorspace Gray -depth 8 txt:- |
    awk -F'[,:() ]+' '/^[0-9]/ { if ($4 > 180) { if (first == "") first = $1; last = $1 } }
                      END { if (first == "") print 0; else print last - first + 1 }'
}

# --- The session for verification, from the review -------------------------------------------
documents=$home/Documents
exported() { compgen -G "$documents/*.$1" >/dev/null; }
step "exporting the session for verification from the review"
click_at "$REVIEW_EXPORT_XY"
sleep 0.5
shot export-menu-voxsession
# Below Cabrillo and ADIF, past the separator.
xdotool key Down Down Down Return
session_chooser=""
find_session_chooser() { session_chooser=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Export session for verification' 2>/dev/null | head -n1); [ -n "$session_chooser" ]; }
wait_until 10 "the save dialog for the session" find_session_chooser
sleep 0.5
xdotool windowfocus --sync "$session_chooser" 2>/dev/null || true
shot save-dialog-voxsession
xdotool key Return
wait_until 10 "the session file in $documents" exported voxsession
sleep 0.5
shot exported-voxsession
session_file=$(compgen -G "$documents/*.voxsession" | head -n1)
# The CQ went out recorded: the file is of the format that carries the recordings, and holds it.
[ "$(jq -r '.format + " " + (.formatVersion | tostring)' "$session_file")" = "voxpile-session 2" ] ||
  fail "$session_file is not a session file of format 2"
[ "$(jq -r '[.recordings[] | select(.message == "cq")] | length' "$session_file")" = 1 ] ||
  fail "$session_file does not carry the recorded CQ"
[ "$(jq -r '.review.runId' "$session_file")" = "$run_id" ] || fail "$session_file holds another session"
[ "$(jq '.contacts | length' "$session_file")" = "$CONTACTS" ] || fail "$session_file does not hold $CONTACTS contacts"

step "verifying the exported session with $program --verify"
verify_status=0
"$program" --verify "$session_file" >"$work/verify.out" 2>&1 || verify_status=$?
cp "$work/verify.out" "$shots/verify.txt"
[ "$verify_status" = 0 ] || fail "--verify of the honest file ended with $verify_status: $(cat "$work/verify.out")"
grep -qx verified "$work/verify.out" || fail "--verify did not say verified: $(cat "$work/verify.out")"
step "  $(grep '^Replayed:' "$work/verify.out")"

step "breaking the file: a higher score, and a file cut short"
jq '.review.score += 10' "$session_file" >"$work/raised.voxsession"
verify_status=0
"$program" --verify "$work/raised.voxsession" >"$work/verify-raised.out" 2>&1 || verify_status=$?
cp "$work/verify-raised.out" "$shots/verify-raised.txt"
[ "$verify_status" = 1 ] || fail "--verify of the raised score ended with $verify_status: $(cat "$work/verify-raised.out")"
grep -q 'the file was changed after export' "$work/verify-raised.out" ||
  fail "--verify did not see the edit: $(cat "$work/verify-raised.out")"
grep -q 'the file claims a score of' "$work/verify-raised.out" ||
  fail "--verify did not name the score: $(cat "$work/verify-raised.out")"
head -c 200 "$session_file" >"$work/cut.voxsession"
verify_status=0
"$program" --verify "$work/cut.voxsession" >"$work/verify-cut.out" 2>&1 || verify_status=$?
[ "$verify_status" = 2 ] || fail "--verify of a file cut short ended with $verify_status: $(cat "$work/verify-cut.out")"

width_before=$(card_width)
# "Show mistakes" sits below the statistics, where "Every contact was right." would be.
step "showing the mistakes"
click_at "$SHOW_MISTAKES_XY"
sleep 0.5
shot review-mistakes
width_after=$(card_width)
step "  the review card is $width_before px wide, $width_after px with the mistakes shown"
[ "$width_before" -ge 400 ] || fail "no review card found across the window's middle ($width_before px)"
[ "$width_before" = "$width_after" ] || fail "the review card changed width from $width_before to $width_after px"
# The mistaken contact plays again: Tab passes "Show all contacts" and the list to its play control.
step "listening again to the mistaken contact"
xdotool key Tab Tab Tab space
wait_until 10 "the contact heard again" log_has 'msg="Contact heard again"'
sleep 0.3
shot review-listen-again

# --- Past sessions and the exports -------------------------------------------------------------
step "closing the review and opening the past sessions"
xdotool key Escape
sleep 0.5
dialog=""
find_dialog() { dialog=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Past sessions' 2>/dev/null | head -n1); [ -n "$dialog" ]; }
# Scrolls the settings column to "Review past sessions" and "Progress".
scroll_to_history_buttons() { scroll_near_column_end 3; }
open_past_sessions() {
  click_near_column_end 3 "$PAST_SESSIONS_XY"
  wait_until 10 "the past sessions dialog" find_dialog
  sleep 0.5
}
open_past_sessions
shot past-sessions

# export FORMAT_NAME MENU_DOWNS EXTENSION
export_log() {
  local name=$1 downs=$2 extension=$3
  step "exporting $name"
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  step "  the dialog is ${WIDTH}x${HEIGHT} at $X,$Y: clicking $((WIDTH - EXPORT_ICON_FROM_RIGHT)),$EXPORT_ICON_Y in it"
  click $((WIDTH - EXPORT_ICON_FROM_RIGHT)) "$EXPORT_ICON_Y" "$dialog"
  sleep 0.5
  shot "export-menu-$extension"
  for _ in $(seq 1 "$downs"); do xdotool key Down; done
  xdotool key Return
  local chooser=""
  find_chooser() { chooser=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "^Export $name log" 2>/dev/null | head -n1); [ -n "$chooser" ]; }
  wait_until 10 "the save dialog for $name" find_chooser
  sleep 0.5
  xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  shot "save-dialog-$extension"
  # The suggested name in the Documents folder, as most people take it.
  xdotool key Return
  wait_until 10 "the $name file in $documents" exported "$extension"
  sleep 0.5
  shot "exported-$extension"
}
export_log Cabrillo 1 log
export_log ADIF 2 adi

# A click on the row arranges its replay; RUN then plays the recorded stations again.
started_count() { grep -c 'msg="Training started"' "$log_file" || true; }
sessions_before=0
session_started() { [ "$(started_count)" -gt "$sessions_before" ]; }
last_run_id() { grep 'msg="Training started"' "$log_file" | tail -n1 | sed -n 's/.* runId="\([^"]*\)".*/\1/p'; }
# replay_first_row EXPECTED_CALL NAME: a click on the first row of the open past sessions dialog
# arranges its replay; RUN then plays the recorded stations again, the first being EXPECTED_CALL;
# STOP ends it and its review is kept.
replay_first_row() {
  local expected=$1 name=$2 replay_line replayed_call
  click 100 "$EXPORT_ICON_Y" "$dialog"
  dialog_gone() { ! xdotool search --all --onlyvisible --pid "$program_pid" --name '^Past sessions' >/dev/null 2>&1; }
  wait_until 10 "the past sessions dialog to close" dialog_gone
  sleep 0.5
  shot "$name-arranged"
  sessions_before=$(started_count)
  click_at "$RUN_XY"
  wait_until 15 "the replay to start" session_started
  replay_line=$(grep 'msg="Training started"' "$log_file" | tail -n1)
  replay_id=$(last_run_id)
  grep -q 'answerSource="recorded-replay"' <<<"$replay_line" ||
    fail "the replay did not start from the recorded answers: $replay_line"
  replay_answer() { grep "msg=\"Answer served\" runId=\"$replay_id\" questionIndex=1 " "$log_file" | tail -n1; }
  has_replay_answer() { [ -n "$(replay_answer)" ]; }
  wait_until 15 "the replay's first station" has_replay_answer
  replayed_call=$(sed -n 's/.* call="\([^"]*\)".*/\1/p' <<<"$(replay_answer)")
  [ "$replayed_call" = "$expected" ] || fail "the replay's first station is $replayed_call, not $expected"
  shot "$name-running"
  click_at "$RUN_XY"
  replay_reviewed() { setting setting_session_history | jq -e --arg id "$replay_id" 'map(fromjson | .runId) | index($id)' >/dev/null 2>&1; }
  wait_until 30 "the replay's review in the settings" replay_reviewed
  sleep 0.5
  xdotool key Escape
}
step "replaying the session from the past sessions"
replay_first_row "${calls[0]}" replay

# --- Drills: two short drills in the Drill training mode. The first has no callsign mistake to
# drill and logs a call wrong; the second drills that letter. ------------------------------------
drilled_from_run=$run_id
step "choosing the Drill training mode"
xdotool mousemove --window "$window" "${COLUMN_MARGIN_XY% *}" "${COLUMN_MARGIN_XY#* }"
for _ in $(seq 1 30); do xdotool click 4; done
sleep 0.5
click_at "$MODE_XY"
sleep 0.5
shot mode-list
xdotool key End Return
wait_until 5 "the drill mode in the settings" setting_is setting_contest_mode drill
drill_plan() { sql "SELECT payload FROM event_log_table WHERE run_id = '$run_id' AND event_type = 'drill-plan'"; }
has_drill_plan() { [ -n "$(drill_plan)" ]; }
# start_drill NAME: presses RUN and waits for the drill's plan; sets run_id.
start_drill() {
  sessions_before=$(started_count)
  xdotool key ctrl+r
  wait_until 15 "the drill to start" session_started
  run_id=$(last_run_id)
  grep 'msg="Training started"' "$log_file" | tail -n1 | grep -q 'mode="drill"' ||
    fail "the session did not start as a drill"
  wait_until 10 "the drill's plan in the event log" has_drill_plan
  sleep 0.5
  shot "$1-notice"
  xdotool key F1
}
# stop_drill NAME: presses STOP, waits for the review and keeps its picture.
stop_drill() {
  xdotool key ctrl+r
  wait_until 30 "the drill's review in the settings" has_review
  sleep 1
  shot "$1-review"
  [ "$(jq -r '.modeId' <<<"$(review_json)")" = drill ] || fail "the drill's review: $(review_json)"
  xdotool key Escape
  sleep 0.5
}
step "a drill with no callsign mistake in the history, working one station with a wrong call"
start_drill drill-fallback
[ "$(jq -c '.confusions' <<<"$(drill_plan)")" = "[]" ] || fail "the first drill planned $(drill_plan)"
work_station 1 2
bust_sent=${call: -1}
stop_drill drill-fallback
step "a drill of the call copied wrong"
start_drill drill
[ "$(jq -r '.confusions[0].sent' <<<"$(drill_plan)")" = "$bust_sent" ] ||
  fail "the drill does not drill the $bust_sent copied wrong: $(drill_plan)"
work_station 1 0
[[ "$call" == *"$bust_sent"* ]] || fail "the drill's station $call holds no $bust_sent"
stop_drill drill
run_id=$drilled_from_run
step "choosing the Run training mode again"
click_at "$MODE_XY"
sleep 0.5
xdotool key Home Return
wait_until 5 "the run mode in the settings" setting_is setting_contest_mode run

# --- A session cut short: killed in the middle, reviewed at the next start, replayable ---------
step "starting a session, working one station and killing the program"
sessions_before=$(started_count)
click_at "$RUN_XY"
wait_until 15 "the session to start" session_started
main_run_id=$run_id
run_id=$(last_run_id)
xdotool key F1
work_station 1 0
cut_call=$call
# The event log goes to the database at least once a second while the session runs.
sleep 2
shot before-kill
kill -9 "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
step "starting the program again"
start_program
shown_twice() { [ "$(grep -c 'msg="training screen shown"' "$log_file")" -ge 2 ]; }
wait_until 30 "the training screen after the restart" shown_twice
log_has 'msg="Interrupted session reviewed"' || fail "the restart did not review the cut session"
wait_until 10 "the main window after the restart" find_window
cut_review() { setting setting_session_history | jq -r --arg id "$run_id" '.[] | fromjson | select(.runId == $id)' 2>/dev/null; }
has_cut_review() { [ -n "$(cut_review)" ]; }
wait_until 10 "the cut session's review in the settings" has_cut_review
[ "$(jq -r '.endReason' <<<"$(cut_review)")" = interrupted ] || fail "the cut session's review: $(cut_review)"
[ "$(jq -r '.qsoCount' <<<"$(cut_review)")" = 1 ] || fail "the cut session's review: $(cut_review)"
[ -n "$(sql "SELECT ended_at_utc FROM run_table WHERE run_id = '$run_id' AND end_reason = 'interrupted'")" ] ||
  fail "the cut session is not marked as ended in the database"
sleep 1
open_past_sessions
shot past-sessions-after-kill
step "replaying the cut session"
replay_first_row "$cut_call" replay-cut
run_id=$main_run_id

# --- Progress: every session plotted, and what was misheard -------------------------------------
step "opening the progress view"
ended_sessions=$(sql "SELECT count(*) FROM run_table WHERE ended_at_utc IS NOT NULL")
summaries=$(sql "SELECT count(*) FROM session_summary_table")
[ "$summaries" = "$ended_sessions" ] ||
  fail "$summaries session summaries stored for $ended_sessions ended sessions"
progress=""
find_progress() { progress=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Progress' 2>/dev/null | head -n1); [ -n "$progress" ]; }
scroll_to_history_buttons
click_at "$PROGRESS_XY"
wait_until 10 "the progress view" find_progress
loaded() { log_has 'msg="Progress history shown"'; }
wait_until 10 "the progress view's history" loaded
sleep 0.5
shot progress
click_at "$MISHEAR_TAB_XY" "$progress"
sleep 0.5
shot progress-mishear
xdotool key Escape
progress_gone() { ! xdotool search --all --onlyvisible --pid "$program_pid" --name '^Progress' >/dev/null 2>&1; }
wait_until 10 "the progress view to close" progress_gone

step "closing the window"
sleep 0.3
"$close_window" "$window" || fail "could not ask the window to close"
program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }
poll 15 program_gone || fail "the program was still running 15 s after its window was closed"
program_status=0
wait "$program_pid" || program_status=$?
program_pid=""
[ "$program_status" = 0 ] || fail "the program exited with status $program_status"

# --- What the program left behind --------------------------------------------------------------
step "checking the database"
[ "$(logged_count)" = "$CONTACTS" ] || fail "$(logged_count) contacts in the database, not $CONTACTS"
rows=$(sql "SELECT callsign || ' ' || exchange || ' ' || callsign_correct || ' ' || exchange_correct || ' ' || station_callsign FROM qso_table WHERE run_id = '$run_id' ORDER BY id")
for i in $(seq 0 $((CONTACTS - 1))); do
  expected="${calls[$i]} ${logged[$i]} ${calls[$i]} ${exchanges[$i]} $STATION_CALLSIGN"
  actual=$(sed -n "$((i + 1))p" <<<"$rows")
  [ "$actual" = "$expected" ] || fail "contact $((i + 1)) is stored as '$actual', expected '$expected'"
done
events=$(sql "SELECT count(*) FROM event_log_table WHERE run_id = '$run_id'")
[ "$events" -ge "$CONTACTS" ] || fail "the event log of the session holds $events answers"

step "checking the review kept in the settings"
review=$(review_json)
check_review() {
  local value
  value=$(jq -r --arg key "$1" '.[$key] | tostring' <<<"$review")
  [ "$value" = "$2" ] || fail "the stored review has $1 = $value, expected $2"
}
check_review contestId "$CONTEST_ID"
check_review modeId run
check_review qsoCount "$CONTACTS"
check_review correctCount $((CONTACTS - 1))
check_review callsignErrors 0
check_review exchangeErrors 1
check_review endReason "$expected_end"
score=$(jq -r '.score' <<<"$review")
[[ "$score" =~ ^[0-9]+$ ]] || fail "the stored review has the score '$score'"

step "checking the Cabrillo file"
cabrillo=$(compgen -G "$documents/*.log" | head -n1)
[ "$(head -n1 "$cabrillo")" = $'START-OF-LOG: 3.0\r' ] || fail "$cabrillo does not start with START-OF-LOG: 3.0 and CRLF"
[ "$(grep -c $'\r$' "$cabrillo")" = "$(wc -l <"$cabrillo")" ] || fail "$cabrillo has lines not ending in CRLF"
tr -d '\r' <"$cabrillo" >"$work/cabrillo.txt"
for header in "CONTEST: $CONTEST_ID" "CALLSIGN: $STATION_CALLSIGN" "CATEGORY-OPERATOR: SINGLE-OP" "CATEGORY-MODE: SSB" "END-OF-LOG:"; do
  grep -qx -- "$header" "$work/cabrillo.txt" || fail "$cabrillo lacks the line '$header'"
done
grep -qx "CLAIMED-SCORE: $score" "$work/cabrillo.txt" || fail "$cabrillo does not claim the review's score $score"
[ "$(grep -c '^QSO: ' "$work/cabrillo.txt")" = "$CONTACTS" ] || fail "$cabrillo does not hold $CONTACTS QSO lines"
for i in $(seq 0 $((CONTACTS - 1))); do
  # QSO: freq mo date time my-call rst exch his-call rst exch; K1ABC is in CQ zone 5, written 05.
  grep -Eq "^QSO: +[0-9]+ PH [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{4} $STATION_CALLSIGN +59 +0?5 +${calls[$i]} +59 +${logged[$i]} *\$" \
    "$work/cabrillo.txt" || fail "$cabrillo has no QSO line for ${calls[$i]} ${logged[$i]}"
done

step "checking the ADIF file"
adif=$(compgen -G "$documents/*.adi" | head -n1)
# Every field's length prefix counts the bytes of its value; the records follow <EOH>.
perl -e '
  local $/; open(my $f, "<:raw", $ARGV[0]) or die "cannot open $ARGV[0]\n"; my $s = <$f>;
  my ($head, $body) = split /<EOH>/i, $s, 2; defined $body or die "no <EOH>\n";
  my (@records, %r);
  while ($body =~ /\G\s*<([A-Za-z_]+)(?::(\d+)(?::\w)?)?>/gc) {
    my ($name, $len) = (uc $1, $2);
    if ($name eq "EOR") { push @records, {%r}; %r = (); next; }
    defined $len or die "field $name has no length\n";
    my $value = substr($body, pos($body), $len); pos($body) += $len;
    $body =~ /\G(?=\s|<|$)/gc or die "field $name: the value is longer than its length $len\n";
    $r{$name} = $value;
  }
  $body =~ /\G\s*$/gc or die "unparsed text after the last record\n";
  %r and die "a record without <EOR>\n";
  for my $r (@records) {
    print join(" ", map { defined $_ && length $_ ? $_ : "-" }
      $r->{CALL}, $r->{SRX} // $r->{SRX_STRING}, $r->{STX} // $r->{STX_STRING}, @$r{qw(RST_RCVD RST_SENT MODE CONTEST_ID BAND QSO_DATE TIME_ON)}), "\n";
  }
' "$adif" >"$work/adif.txt" 2>"$work/adif.err" || fail "$adif does not parse: $(cat "$work/adif.err")"
[ "$(wc -l <"$work/adif.txt")" = "$CONTACTS" ] || fail "$adif holds $(wc -l <"$work/adif.txt") records, not $CONTACTS"
i=0
while read -r call srx stx rst_rcvd rst_sent mode contest band date time; do
  record="$call $srx $stx $rst_rcvd $rst_sent $mode $contest $band $date $time"
  [ "$call $srx" = "${calls[$i]} ${logged[$i]}" ] && [[ "$stx" =~ ^0?5$ ]] ||
    fail "ADIF record $((i + 1)) reads '$record'"
  [ "$rst_rcvd $rst_sent $mode $contest $band" = "59 59 SSB $CONTEST_ID 20m" ] || fail "ADIF record $((i + 1)) reads '$record'"
  [[ "$date $time" =~ ^20[0-9]{6}\ [0-9]{4}([0-9]{2})?$ ]] || fail "ADIF record $((i + 1)) has the date and time '$date $time'"
  i=$((i + 1))
done <"$work/adif.txt"

step "checking that F1 sent the recording"
grep -q "msg=\"Message sent from the operator's recording\" runId=\"$run_id\" message=\"cq\"" "$log_file" ||
  fail "the log does not show the CQ sent from the recording"
[ "$(sql "SELECT count(*) FROM event_log_table WHERE run_id = '$run_id' AND event_type = 'keyer'")" = 1 ] ||
  fail "the session's event log does not hold the recorded CQ once"

step "checking the log file"
for message in 'msg="Training started"' 'msg="Answer served"' 'msg="Session log exported"'; do
  grep -q -- "$message" "$log_file" || fail "the log has no $message line"
done
[ "$(grep -c 'msg="Session log exported"' "$log_file")" = 3 ] || fail "the log does not show all three exports"
if grep -E '^[^ ]+ (ERROR|FATAL) ' "$log_file" >"$work/errors.txt"; then
  fail "the log has error lines: $(head -n 3 "$work/errors.txt")"
fi

# --- Voice mode: one contact spoken into the microphone ----------------------------------------
# The program starts again with voice mode on. Its microphone (SDL's disk driver) reads a file that
# espeak-ng speaks into before each press of the push-to-talk key, the right Ctrl.
step "voice mode: starting the program with voice mode on"
mic=$work/microphone.raw
: >"$mic"
# A fixed practice seed: the station, and so what espeak-ng says and the recogniser hears, are the
# same in every run (a random call is now and then heard wrong, and the station then waits for it).
jq '.setting_voice_mode = true | .setting_question_seed = 20240607 | .setting_lock_question_seed = true' \
  "$settings_file" >"$work/voice-settings.json"
mv "$work/voice-settings.json" "$settings_file"
speech=$mic
start_program
shown_thrice() { [ "$(grep -c 'msg="training screen shown"' "$log_file")" -ge 3 ]; }
wait_until 30 "the training screen in voice mode" shown_thrice
wait_until 10 "the main window in voice mode" find_window
ready_count() { grep -c 'msg="Voice mode ready"' "$log_file" || true; }
wait_until 30 "the recogniser" log_has 'msg="Voice mode ready"'
click_at "$COLUMN_MARGIN_XY"
sleep 0.3
readies=$(ready_count)
sessions_before=$(started_count)
xdotool key ctrl+r
wait_until 15 "the voice session to start" session_started
run_id=$(last_run_id)
# Each session listens with the grammar of its station and contest.
ready_since() { [ "$(ready_count)" -gt "$readies" ]; }
wait_until 15 "the session's grammar" ready_since
wait_until 20 "the first station of the voice session" has_answer 1
line=$(answer_line 1)
call=$(sed -n 's/.* call="\([^"]*\)".*/\1/p' <<<"$line")
exchange=$(sed -n 's/.* exchange="\([^"]*\)".*/\1/p' <<<"$line")
[ -n "$call" ] && [ -n "$exchange" ] || fail "could not read the voice session's station from: $line"

# spell TEXT: the ICAO words and digits of a callsign.
spell() {
  local words=(Alfa Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliett Kilo Lima Mike November
    Oscar Papa Quebec Romeo Sierra Tango Uniform Victor Whiskey X-ray Yankee Zulu)
  local digits=(Zero One Two Three Four Five Six Seven Eight Nine) out="" c i
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    case $c in
      [A-Z]) out+="${words[$(($(printf '%d' "'$c") - 65))]} " ;;
      [0-9]) out+="${digits[$c]} " ;;
    esac
  done
  echo "$out"
}
# say TEXT [WORDS_PER_MINUTE]: speaks TEXT into the microphone's file and holds the right Ctrl
# while it is heard.
say() {
  espeak-ng -v en-us -s "${2:-125}" -w "$work/said.wav" "$1" || fail "espeak-ng could not speak '$1'"
  sox "$work/said.wav" -r 24000 -c 1 -b 16 -e signed-integer -t raw "$mic" pad 0.3 0.6 ||
    fail "sox could not convert the speech"
  xdotool keydown Control_R
  sleep "$(awk -v bytes="$(stat -c %s "$mic")" 'BEGIN { print bytes / 48000 + 0.3 }')"
  xdotool keyup Control_R
}
answered_count() { grep -c 'msg="onTransition: from=ReportMyExchange to=WaitingSubmitMyExchange ' "$log_file" || true; }
answers=$(answered_count)
answered_since() { [ "$(answered_count)" -gt "$answers" ]; }
step "voice mode: saying $call with the report"
say "$(spell "$call"), five nine zero five"
if ! poll 20 answered_since; then
  # Not taken: said again more slowly, as an operator would.
  say "$(spell "$call"), five nine zero five" 100
  wait_until 20 "$call to answer the spoken report" answered_since
fi
shot voice-report-answered
# The station's exchange is copied with the keyboard, then "thank you" logs the contact. A call the
# recogniser heard wrong has been corrected by the station; the operator puts the right one into
# the Call field first, as one does with the keyboard.
sleep 1
xdotool key shift+Tab ctrl+a
xdotool type --delay 40 "$call"
xdotool key Tab
xdotool type --delay 40 "$exchange"
step "voice mode: saying thank you"
say "thank you"
voice_logged() { [ "$(logged_count)" -ge 1 ]; }
wait_until 20 "the spoken contact to be logged" voice_logged
shot voice-contact-logged
stored=$(sql "SELECT callsign || ' ' || exchange FROM qso_table WHERE run_id = '$run_id' ORDER BY id LIMIT 1")
[ "$stored" = "$call $exchange" ] || fail "the spoken contact is stored as '$stored', not '$call $exchange'"
# The event log reaches the database about once a second.
spoken_count() { sql "SELECT count(*) FROM event_log_table WHERE run_id = '$run_id' AND event_type = 'key' AND payload LIKE '%\"spoken:submit\"%'"; }
both_spoken() { [ "$(spoken_count)" = 2 ]; }
wait_until 5 "the two spoken commands in the event log" both_spoken
xdotool key ctrl+r
sleep 2
"$close_window" "$window" || fail "could not ask the window to close"
poll 15 program_gone || fail "the program was still running 15 s after its window was closed"
program_status=0
wait "$program_pid" || program_status=$?
program_pid=""
[ "$program_status" = 0 ] || fail "the program exited with status $program_status after voice mode"

keep_files
echo "e2e: passed; screenshots, the exported logs and the program's log in $shots"
