#!/usr/bin/env bash
# Runs the built standalone program the way a user does and checks what it leaves behind.
#
#   standalone-window-test.sh window   <program> <output folder>
#       On a virtual X display of its own (Xvfb): each run has a fresh HOME and "PK_NOTICE_URL"
#       at a closed port on this machine. The window is captured (a PNG per run in the output
#       folder) and checked for the drawn editor page (its regions in their colours, the banner
#       picture, the ink frame, lettering, MIC SETTINGS where the plug-in has INPUT, the caption's
#       alert after a start that never opened audio) and for the absence of JUCE's feedback
#       notice, and the program is quit with its close button or SIGTERM. Measured and reported:
#       the time from the start to the whole drawn page, and the idle CPU use on the page.
#   standalone-window-test.sh headless <program> <output folder>
#       Without a display: the program runs without a window and quits on SIGTERM.
#
# Every wait has a time limit, and so has every call of an X client: a failure ends its run with
# a message, the program's log and the windows on the display, and never hangs the test. The
# clean-up ends whatever this script started.
#
# Exit code 77 (reported by CTest as skipped) when a tool it needs is missing.
set -euo pipefail

mode=$1
program=$2
out=$3
mkdir -p "$out"
log="$out/standalone-$mode.log"
: > "$log"
exec > >(tee -a "$log") 2>&1

note() { echo "[$(date +%H:%M:%S.%3N)] $*"; }
fail() {
  note "FAIL: $*"
  failures=$((failures + 1))
}
failures=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Time limits, in seconds. The program shows its page in well under a second and quits in less;
# the limits are for a machine running the whole suite in parallel, and keep the sum of a failing
# run well inside CTest's limit for this test.
xvfb_limit=20     # Xvfb ready on its display
page_limit=20     # from the start to a painted page
refind_limit=10   # finding the window again before a capture, its geometry or the close click
quit_limit=20     # from the quit to the program's end
x_limit=15        # any one call of an X client
runs_budget=150   # no run starts later than this after the script's start
script_start=$(now_ms)

for tool in convert identify import xdotool Xvfb timeout; do
  if [ "$mode" = window ] && ! command -v "$tool" > /dev/null 2>&1; then
    echo "missing $tool (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

# A program built with AddressSanitizer: JUCE unloads libX11 at the program's end, before
# LeakSanitizer looks, and Xlib's allocations, still reachable until then, read as leaks from an
# unknown module. Keeping libX11 loaded (it is loaded anyway) keeps them reachable.
program_env=()
if grep -q __asan_init "$program"; then
  # awk reads to the end: leaving early would end ldconfig by SIGPIPE now and then, and with
  # pipefail that would end this script.
  x11=$(ldconfig -p | awk '/libX11\.so\.6 / && x11 == "" { x11 = $NF } END { print x11 }')
  [ -z "$x11" ] || program_env=("LD_PRELOAD=$x11")
fi

# --- Processes -----------------------------------------------------------------------------------
# Every process started in the background is a child of this shell, listed in children; reaped
# lists those already collected, so that a number the system has given to another process since
# is never signalled.
children=()
declare -A reaped=()
homes=()

# Whether child $1 has ended (a zombie has).
has_ended() {
  [ -z "${reaped[$1]:-}" ] || return 0
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | cut -d' ' -f1)
  [ -z "$state" ] || [ "$state" = Z ]
}

# Waits up to $2 seconds for child $1 to end; sets exit_code to its exit code, or to "running".
wait_for_exit() {
  local pid=$1 deadline=$(($(now_ms) + $2 * 1000))
  exit_code=running
  while ! has_ended "$pid"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 0
    sleep 0.05
  done
  if [ -n "${reaped[$pid]:-}" ]; then
    exit_code=${reaped[$pid]}
    return 0
  fi
  exit_code=0
  wait "$pid" 2> /dev/null || exit_code=$?
  reaped[$pid]=$exit_code
}

# Ends child $1: SIGTERM, and SIGKILL when it is still there $2 seconds later.
stop_process() {
  local pid=$1 grace=${2:-5}
  has_ended "$pid" || kill -TERM "$pid" 2> /dev/null || true
  wait_for_exit "$pid" "$grace"
  if [ "$exit_code" = running ]; then
    note "process $pid did not end within $grace s of SIGTERM; killed"
    kill -KILL "$pid" 2> /dev/null || true
    wait_for_exit "$pid" 5
  fi
}

cleanup() {
  local i
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do stop_process "${children[i]}" 5; done
  for h in "${homes[@]}"; do rm -rf "$h"; done
}
trap cleanup EXIT
trap 'note "stopped by a signal"; exit 2' TERM INT HUP

# Every call of an X client is bounded. import needs it most: given the id of a window that has
# gone, it falls back to asking for a window to be picked with the mouse, and grabs the server
# while it waits for the click.
xcall() { timeout -k 2 "$x_limit" "$@"; }

# A port on this machine that nothing listens on, for the notice service's address.
closed_port() {
  local port
  for port in $(seq 47001 47100); do
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
      echo "$port"
      return
    fi
  done
  echo 9
}
notice_url="http://127.0.0.1:$(closed_port)/notice.json"

settings_of() { echo "$1/.Plonkwerk/Plonkwerk.settings"; }

# The value of a key in a settings file: its "val" attribute, "<xml>" for a value stored as an
# element, "<absent>" when the key is not there.
setting() {
  local file=$1 key=$2
  if [ ! -f "$file" ] || ! grep -q "name=\"$key\"" "$file"; then
    echo "<absent>"
    return
  fi
  local line
  line=$(grep -m 1 "name=\"$key\"" "$file")
  if [[ $line =~ val=\"([^\"]*)\" ]]; then
    echo "${BASH_REMATCH[1]}"
  else
    echo "<xml>"
  fi
}

# User plus system CPU ticks of process $1; empty once it has gone.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | awk '{ print $12 + $13 }' || true; }

new_home() {
  local h
  h=$(mktemp -d "${TMPDIR:-/tmp}/plonkwerk-window-home.XXXXXX")
  homes+=("$h")
  echo "$h"
}

# The last lines of the program's log of run $1.
show_program_log() {
  local file="$out/$1.program.log"
  note "$1: the program's log ($file), last 30 lines:"
  tail -n 30 "$file" 2> /dev/null | sed 's/^/    /' || true
}

if [ "$mode" = headless ]; then
  home=$(new_home)
  note "run without a display, HOME=$home"
  # An unset DISPLAY is not enough: JUCE then opens ":0", which on a machine running window tests
  # may well be one of their Xvfb servers, and the program would open its window there. A display
  # name Xlib cannot parse opens no display at all, as on a machine without X.
  env -u WAYLAND_DISPLAY DISPLAY=no-display "${program_env[@]}" HOME="$home" PK_NOTICE_URL="$notice_url" "$program" > "$out/headless.program.log" 2>&1 &
  pid=$!
  children+=("$pid")
  sleep 1.5
  if has_ended "$pid"; then
    wait_for_exit "$pid" 0
    fail "the program ended by itself without a display (exit $exit_code)"
    show_program_log headless
  else
    kill -TERM "$pid" 2> /dev/null || true
    wait_for_exit "$pid" "$quit_limit"
    if [ "$exit_code" != 0 ]; then
      fail "exit after SIGTERM: $exit_code (expected 0)"
      stop_process "$pid"
      show_program_log headless
    fi
  fi
  settings=$(settings_of "$home")
  cp "$settings" "$out/headless.settings" 2> /dev/null || true
  [ "$(setting "$settings" audioSetup)" = "<absent>" ] || fail "a first run left \"audioSetup\" behind"
  [ "$(setting "$settings" audioOpenPending)" = "<absent>" ] || fail "\"audioOpenPending\" left behind"
  note "headless: $failures failure(s)"
  exit $((failures > 0))
fi

# --- Window mode ---------------------------------------------------------------------------------
# Xvfb on a display number of its own choosing, never ":0": a program started without DISPLAY
# (by another test on this machine, say) opens its window on ":0". A number another server holds
# makes Xvfb end at once, and the next number is tried.
start_xvfb() {
  local first=$((100 + $$ % 800)) n pid deadline display_file="$out/display"
  for ((n = first; n < first + 50; n++)); do
    rm -f "$display_file"
    Xvfb ":$n" -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3> "$display_file" > "$out/xvfb.log" 2>&1 &
    pid=$!
    deadline=$(($(now_ms) + xvfb_limit * 1000))
    while [ ! -s "$display_file" ] && ! has_ended "$pid" && [ "$(now_ms)" -lt "$deadline" ]; do
      sleep 0.05
    done
    if [ -s "$display_file" ]; then
      children+=("$pid")
      DISPLAY=":$(head -1 "$display_file")"
      export DISPLAY
      return 0
    fi
    if has_ended "$pid"; then
      wait_for_exit "$pid" 0 # the number is taken
      continue
    fi
    children+=("$pid")
    note "Xvfb on :$n was not ready within $xvfb_limit s; its log:"
    sed 's/^/    /' "$out/xvfb.log"
    return 1
  done
  note "Xvfb found no free display from :$first to :$((n - 1)); its last log:"
  sed 's/^/    /' "$out/xvfb.log"
  return 1
}
start_xvfb || {
  fail "no Xvfb display"
  exit 1
}
note "Xvfb on $DISPLAY; notices at $notice_url"

# The visible windows on the display, with their names and processes (after a failure).
show_windows() {
  local w name
  note "named windows on $DISPLAY:"
  for w in $(xcall xdotool search --onlyvisible --name '.' 2> /dev/null | head -20 || true); do
    name=$(xcall xdotool getwindowname "$w" 2> /dev/null || true)
    echo "    $w '$name' of process $(xcall xdotool getwindowpid "$w" 2> /dev/null || echo '?')"
  done
}

# The program's window: the visible window named "Plonkwerk" that belongs to the program's process
# (JUCE sets _NET_WM_PID), so that a window of any other process is never taken for it. It is
# found again before every capture, its geometry and the close click.
#
# find_window <pid> <seconds>: sets wid to the window of process <pid>, looking for up to
# <seconds> (0: once); returns 1 when there is none, or once the process has ended.
wid=""
run_name=""
run_pid=""
find_window() {
  local pid=$1 deadline=$(($(now_ms) + $2 * 1000)) ids first
  while :; do
    ids=$(xcall xdotool search --all --onlyvisible --pid "$pid" --name '^Plonkwerk$' 2> /dev/null || true)
    if [ -n "$ids" ]; then
      first=${ids%%$'\n'*}
      [ "$ids" = "$first" ] || note "$run_name: the program has $(wc -l <<< "$ids") windows named Plonkwerk: ${ids//$'\n'/ }"
      [ -z "$wid" ] || [ "$wid" = "$first" ] || note "$run_name: the program's window is now $first (it was $wid)"
      wid=$first
      return 0
    fi
    if has_ended "$pid" || [ "$(now_ms)" -ge "$deadline" ]; then
      return 1
    fi
    sleep 0.1
  done
}

# capture_window <png>: captures the window found last (wid); on failure capture_error says why.
capture_window() {
  capture_error=""
  local status=0
  capture_error=$(xcall import -window "$wid" "$1" 2>&1) || status=$?
  case $status in
    0) return 0 ;;
    124 | 137) capture_error="import of window $wid did not finish within $x_limit s" ;;
    *) capture_error="import of window $wid ended with $status: ${capture_error:-no message}" ;;
  esac
  return 1
}

# capture <pid> <png> <seconds>: finds the window of process <pid> again and captures it,
# retrying for up to <seconds> while the window is away or the capture fails.
capture() {
  local pid=$1 shot=$2 deadline=$(($(now_ms) + $3 * 1000)) left
  while :; do
    left=$(((deadline - $(now_ms) + 999) / 1000))
    ((left > 0)) || left=0
    if find_window "$pid" "$left" && capture_window "$shot"; then
      return 0
    fi
    if has_ended "$pid" || [ "$(now_ms)" -ge "$deadline" ]; then
      return 1
    fi
    sleep 0.1
  done
}

# JUCE's window: a 1-pixel frame and a 26-pixel title bar (with "Options" at the left and the
# close button at the right) above the content, which is the editor's page, or JUCE's feedback
# notice bar (30 pixels) and then the page. A capture of the window is a PNG of its full size.
frame=1
title_bar=26
page_x=$frame
page_y=$((frame + title_bar))

# Standard deviation (0 to 1) of the content.
content_spread() {
  convert "$1" -crop "+$page_x+$page_y" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:
}

# --- The editor page in a capture ------------------------------------------------------------------
# Rectangles are in page units (the page is 1672 x 1280 units), scaled to the page in the capture.
# locate_page <png> finds the page's top left corner (pg_x, pg_y): a resizable window has a
# wider frame than a fixed one, and JUCE's feedback notice would push the page down. It looks for
# the page's light paper after the dark frame and title bar: along the middle row from the left
# edge, and down the column at three quarters of the width (clear of the title and its buttons),
# for the first of four light pixels in a row. scale is the page's pixels per unit.
first_light() {
  awk -F'[,:() ]+' 'NR > 1 { if ($3 > 200 && $4 > 190 && $5 > 160) { if (run == 0) start = $(pos); run++; if (run == 4) { print start; exit } } else run = 0 }' pos="$1"
}
locate_page() {
  local png=$1 w h found
  read -r w h < <(identify -format '%w %h\n' "$png")
  found=$(convert "$png" -crop "$((w / 2))x1+0+$((h / 2))" +repage txt:- | first_light 1)
  pg_x=${found:-$page_x}
  found=$(convert "$png" -crop "1x$((h / 2))+$((w * 3 / 4))+0" +repage txt:- | first_light 2)
  pg_y=${found:-$page_y}
  scale=$(awk -v w="$w" -v x="$pg_x" 'BEGIN { printf "%.6f", (w - 2 * x) / 1672 }')
}

# page_crop <x> <y> <w> <h>: ImageMagick's crop geometry of a page rectangle in the capture.
page_crop() {
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v s="$scale" -v px="$pg_x" -v py="$pg_y" 'BEGIN {
    cw = int (w * s + 0.5); ch = int (h * s + 0.5)
    if (cw < 1) cw = 1
    if (ch < 1) ch = 1
    printf "%dx%d+%d+%d", cw, ch, px + int (x * s + 0.5), py + int (y * s + 0.5)
  }'
}

# share <png> <x> <y> <w> <h> <rrggbb> <tolerance 0..255>: the share (0 to 1) of the rectangle's
# pixels within the tolerance (ImageMagick's fuzz distance) of the colour. The other pixels are
# painted a colour far from it (white for a dark colour, black for a light one), then the matching
# ones the opposite, and the mean gives the share.
share() {
  local png=$1 crop rgb=$6 t=$7 fuzz miss hit mean
  crop=$(page_crop "$2" "$3" "$4" "$5")
  fuzz=$(awk -v t="$t" 'BEGIN { printf "%.2f", 100 * t / 255 }')
  local r=$((16#${rgb:0:2})) g=$((16#${rgb:2:2})) b=$((16#${rgb:4:2}))
  if (((r * 299 + g * 587 + b * 114) / 1000 < 128)); then
    miss=white hit=black mean='1-mean'
  else
    miss=black hit=white mean='mean'
  fi
  convert "$png" -crop "$crop" +repage -alpha off -fuzz "$fuzz%" -fill "$miss" +opaque "#$rgb" \
    -fill "$hit" -opaque "#$rgb" -format "%[fx:$mean]" info:
}

# at_least <value> <minimum> / below <value> <maximum>
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }
below() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v < m) }'; }

# The page's colours (the comic palette) and the footer's.
ink=050307 paper=f2e8cc yellow=ffd23f red=e8333a orange=ff7a1a white=ffffff footer_dark=0d0d0d footer_text=cdcdcd

# page_drawn <png>: whether the capture shows the page's first paint finished: the banner picture
# at the top, the orange transport panel and the dark footer at the bottom (a quick sign, checked
# while waiting for the page; page_checks checks it all).
page_drawn() {
  local png=$1 colours
  locate_page "$png"
  colours=$(convert "$png" -crop "$(page_crop 19 19 1634 216)" +repage -format '%k' info:)
  [ "$colours" -ge 2000 ] \
    && at_least "$(share "$png" 16 1108 1640 108 "$orange" 12)" 0.1 \
    && at_least "$(share "$png" 10 1236 700 44 "$footer_dark" 8)" 0.7
}

# The drawn page: the regions in their colours, the banner picture, the ink frame and lettering.
# Each row: what it is | the page rectangle x y w h | the colour | the tolerance | the least share.
page_regions=(
  "paper above the splash|0 0 1672 12|$paper|8|0.6"
  "the banner's yellow|19 19 1634 216|$yellow|48|0.005"
  "the banner's ink|19 19 1634 216|$ink|40|0.02"
  "the ink frame beside the drop strip|12 340 4 360|$ink|24|0.4"
  "the drop strip's dark lanes|120 420 200 200|$ink|60|0.8"
  "the caption tag's yellow|290 341 120 20|$yellow|12|0.3"
  "the close-up row's knob panels|16 722 1640 170|$white|40|0.04"
  "the transport panel's orange|16 1108 1640 108|$orange|12|0.1"
  "the dark footer|10 1236 700 44|$footer_dark|8|0.7"
  "the footer's lettering|1010 1244 180 28|$footer_text|60|0.03"
)

# page_checks <png>: prints one line per failed check (nothing when the page is whole).
page_checks() {
  local png=$1 row what area colour tolerance least v colours
  locate_page "$png"
  colours=$(convert "$png" -crop "$(page_crop 19 19 1634 216)" +repage -format '%k' info:)
  [ "$colours" -ge 2000 ] || echo "the banner picture: only $colours colours"
  for row in "${page_regions[@]}"; do
    IFS='|' read -r what area colour tolerance least <<< "$row"
    # shellcheck disable=SC2086 # the rectangle is four words
    v=$(share "$png" $area "$colour" "$tolerance")
    at_least "$v" "$least" || echo "$what: $v of its pixels (at least $least)"
  done
}

# How many pixels of JUCE's feedback notice bar (light goldenrod yellow, #FAFAD2, with a dark
# goldenrod line, #B8860B) the top 32 rows of the content hold.
feedback_notice_pixels() {
  convert "$1" -crop "x32+0+$page_y" +repage txt:- | grep -ciE '#(FAFAD2|B8860B)' || true
}

# check_page <run> <png> <width> <height>: the checks of the captured page of a run (the capture
# of the whole window, <width> x <height>), made after the program has idled on it. Probes of the
# editor page's own widgets (in page units scaled to the page at page_x, page_y) go here, by run.
# A probe that acts on the page can use run_pid (the program), find_window "$run_pid" <seconds>
# (sets wid) and capture "$run_pid" <png> <seconds>; report with fail.
check_page() {
  local name=$1 shot=$2
  local notice problem v
  notice=$(feedback_notice_pixels "$shot")
  [ "$notice" -eq 0 ] || fail "$name: JUCE's feedback notice is shown ($notice pixels of its colours)"

  while IFS= read -r problem; do
    [ -z "$problem" ] || fail "$name: the page: $problem"
  done <<< "$(page_checks "$shot")"

  locate_page "$shot"
  # The vocal chapter (a first start has no vocal): MIC SETTINGS, a white button with ink
  # lettering, where the plug-in has INPUT, whose ON half is yellow.
  v=$(share "$shot" 800 944 260 104 "$white" 24)
  at_least "$v" 0.3 || fail "$name: no MIC SETTINGS button (white: $v)"
  v=$(share "$shot" 820 960 220 70 "$ink" 60)
  at_least "$v" 0.02 || fail "$name: MIC SETTINGS has no lettering (ink: $v)"
  v=$(share "$shot" 800 944 260 104 "$yellow" 24)
  below "$v" 0.02 || fail "$name: an INPUT switch is drawn (yellow: $v)"

  # The run whose last start never opened audio says so in the caption, as an alert: red
  # lettering on the yellow tag. (Every run on a machine without a sound card shows an alert.)
  if [ "$name" = pending ]; then
    v=$(share "$shot" 290 341 340 30 "$red" 40)
    at_least "$v" 0.02 || fail "$name: the caption shows no alert (red: $v)"
  fi
}
page_times=()
idle_cpus=()

# failed_run <message>: reports the failure of the current run with the program's log and the
# windows on the display, and ends the program.
failed_run() {
  local why=$*
  if has_ended "$run_pid"; then
    wait_for_exit "$run_pid" 0
    why+="; the program had ended (exit $exit_code)"
  fi
  fail "$run_name: $why"
  show_windows
  stop_process "$run_pid" 5
  show_program_log "$run_name"
  cp "$last_settings" "$out/$run_name.settings" 2> /dev/null || true
}

# run <name> <quit: close|term> [seed settings file]: one run of the program; returns 1 when the
# run failed before its quit (its remaining checks are then left out).
run() {
  run_name=$1
  local name=$1 quit=$2 seed=${3:-}
  if (($(now_ms) - script_start > runs_budget * 1000)); then
    fail "$name: not started, the runs before took longer than $runs_budget s"
    return 1
  fi
  local home settings
  home=$(new_home)
  settings=$(settings_of "$home")
  last_settings=$settings
  last_home=$home
  if [ -n "$seed" ]; then
    mkdir -p "$(dirname "$settings")"
    cp "$seed" "$settings"
  fi
  note "run $name: HOME=$home"

  local start pid
  start=$(date +%s%N)
  env "${program_env[@]}" HOME="$home" PK_NOTICE_URL="$notice_url" "$program" > "$out/$name.program.log" 2>&1 &
  pid=$!
  run_pid=$pid
  children+=("$pid")
  wid=""
  capture_error=""

  # The page: the first capture of the program's window that shows the page drawn (the time is
  # that of the capture, not of the checks after it).
  local shot="$out/$name.png" shown="" spread=none captured deadline=$(($(now_ms) + page_limit * 1000))
  while :; do
    if find_window "$pid" 0 && capture_window "$shot"; then
      captured=$(date +%s%N)
      spread=$(content_spread "$shot")
      if awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' && page_drawn "$shot"; then
        shown=$captured
        break
      fi
    fi
    if has_ended "$pid" || [ "$(now_ms)" -ge "$deadline" ]; then
      break
    fi
    sleep 0.02
  done
  if [ -z "$shown" ]; then
    if has_ended "$pid"; then
      failed_run "no painted page (window '${wid:-none}', content spread $spread)"
    else
      failed_run "no drawn page within $page_limit s (window '${wid:-none}', content spread $spread${capture_error:+; $capture_error}); the last capture: $([ -f "$shot" ] && page_checks "$shot" | tr '\n' ';')"
    fi
    return 1
  fi
  local page_ms=$(((shown - start) / 1000000))
  page_times+=("$page_ms")
  note "$name: page painted ${page_ms} ms after the start in window $wid (content spread $spread)"

  # Idle: after the deferred audio start and the first timers, nothing playing.
  sleep 1.5
  if ! capture "$pid" "$shot" "$refind_limit"; then
    failed_run "no capture of the window 1.5 s after the page (window '${wid:-none}'${capture_error:+; $capture_error})"
    return 1
  fi
  local ticks_per_second t0 t1 c0 c1
  ticks_per_second=$(getconf CLK_TCK)
  c0=$(cpu_ticks "$pid")
  t0=$(date +%s%N)
  sleep 4
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s%N)
  if [ -z "$c0" ] || [ -z "$c1" ]; then
    failed_run "no CPU figures while idle on the page"
    return 1
  fi
  local idle
  idle=$(awk -v c="$((c1 - c0))" -v hz="$ticks_per_second" -v ns="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * (c / hz) / (ns / 1e9) }')
  idle_cpus+=("$idle")
  note "$name: idle CPU ${idle}% of one core over $(((t1 - t0) / 1000000)) ms"

  local geometry
  if ! find_window "$pid" "$refind_limit" || ! geometry=$(xcall xdotool getwindowgeometry --shell "$wid"); then
    failed_run "the window is gone after the idle time (window '${wid:-none}')"
    return 1
  fi
  # shellcheck disable=SC2034 # all set by the geometry's eval, kept local to the run
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$geometry"
  note "$name: window ${WIDTH}x${HEIGHT}"
  check_page "$name" "$shot" "$WIDTH" "$HEIGHT"

  if [ -d /dev/snd ] && ls -l "/proc/$pid/fd" 2> /dev/null | grep -q /dev/snd; then
    echo "$name: a sound device is open" >> "$out/$name.devices"
  fi

  if [ "$quit" = close ]; then
    # JUCE's close button sits at the right end of its title bar.
    if ! find_window "$pid" "$refind_limit" \
      || ! xcall xdotool mousemove --window "$wid" $((WIDTH - frame - 12)) $((frame + title_bar / 2)) click 1; then
      failed_run "the close button could not be clicked (window '${wid:-none}')"
      return 1
    fi
  else
    kill -TERM "$pid" 2> /dev/null || true
  fi
  wait_for_exit "$pid" "$quit_limit"
  if [ "$exit_code" = running ]; then
    failed_run "still running $quit_limit s after the quit by '$quit'"
    return 1
  elif [ "$exit_code" != 0 ]; then
    fail "$name: exit after '$quit': $exit_code (expected 0)"
    show_program_log "$name"
  fi
  note "$name: quit by '$quit', exit $exit_code"
  cp "$settings" "$out/$name.settings" 2> /dev/null || true
}

# 1. A first run, quit with the close button: the processor's state is saved, and no audio
#    setup is left behind (nothing was chosen).
if run first-run close; then
  [ "$(setting "$last_settings" audioSetup)" = "<absent>" ] || fail "first-run: \"audioSetup\" left behind"
  [ "$(setting "$last_settings" filterState)" != "<absent>" ] || fail "first-run: the processor's state was not saved"
  [ "$(setting "$last_settings" audioOpenPending)" = "<absent>" ] || fail "first-run: \"audioOpenPending\" left behind"
fi

# 2. The last opening never finished: no device opens, and the key is still set after a quit by
#    SIGTERM (a desktop session ending), which keeps the settings.
seed="$out/pending.seed"
cat > "$seed" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioOpenPending" val="1"/>
</PROPERTIES>
XML
if run pending term "$seed"; then
  [ "$(setting "$last_settings" audioOpenPending)" = 1 ] || fail "pending: \"audioOpenPending\" is $(setting "$last_settings" audioOpenPending) after the quit (expected 1)"
  [ "$(setting "$last_settings" audioSetup)" = "<absent>" ] || fail "pending: \"audioSetup\" left behind"
  [ "$(setting "$last_settings" filterState)" != "<absent>" ] || fail "pending: SIGTERM lost the processor's state"
  [ ! -f "$out/pending.devices" ] || fail "pending: a sound device was opened"
fi

# 3. A saved setup survives a run in which nothing was chosen.
seed="$out/kept.seed"
cat > "$seed" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Plonkwerk Test Card" audioInputDeviceName="Plonkwerk Test Mic"/>
  </VALUE>
</PROPERTIES>
XML
if run kept term "$seed"; then
  grep -q 'audioOutputDeviceName="Plonkwerk Test Card"' "$last_settings" || fail "kept: the saved audio setup is gone"
fi

# 4. A damaged settings file: the page still shows, and the old file is kept beside the new one.
seed="$out/damaged.seed"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="1' > "$seed"
if run damaged term "$seed"; then
  [ -f "$last_home/.Plonkwerk/Plonkwerk.settings.damaged" ] || fail "damaged: the damaged file was not kept"
fi

echo
note "time to page (ms): ${page_times[*]:-none}   (goal: under 1000)"
note "idle CPU (% of one core): ${idle_cpus[*]:-none}   (goal: under 2)"
note "captures and logs: $out"
note "$failures failure(s)"
exit $((failures > 0))
