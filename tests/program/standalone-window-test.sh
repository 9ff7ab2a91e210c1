#!/usr/bin/env bash
# Runs the built standalone program the way a user does and checks what it leaves behind.
#
#   standalone-window-test.sh window   <program> <output folder>
#       On a virtual X display (Xvfb on a free display number): each run has a fresh HOME and
#       "PK_NOTICE_URL" at a closed port on this machine. The window is captured (a PNG per run
#       in the output folder), checked for a painted page and for the absence of JUCE's feedback
#       notice, and the program is quit with its close button or SIGTERM. Measured and reported:
#       the time from the start to the painted page, and the idle CPU use on the page.
#   standalone-window-test.sh headless <program> <output folder>
#       Without a display: the program runs without a window and quits on SIGTERM.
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

for tool in convert import xdotool Xvfb; do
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
  x11=$(ldconfig -p | awk '/libX11\.so\.6 / { print $NF; exit }')
  [ -z "$x11" ] || program_env=("LD_PRELOAD=$x11")
fi

children=()
homes=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2> /dev/null || true; done
  for h in "${homes[@]}"; do rm -rf "$h"; done
}
trap cleanup EXIT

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
  line=$(grep "name=\"$key\"" "$file" | head -1)
  if [[ $line =~ val=\"([^\"]*)\" ]]; then
    echo "${BASH_REMATCH[1]}"
  else
    echo "<xml>"
  fi
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Waits up to $2 seconds for process $1 (a child of this shell) to end; sets exit_code to its
# exit code, or to "running".
wait_for_exit() {
  local pid=$1 seconds=$2 i
  exit_code=running
  for ((i = 0; i < seconds * 20; i++)); do
    if ! kill -0 "$pid" 2> /dev/null || [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2> /dev/null)" = Z ]; then
      exit_code=0
      wait "$pid" || exit_code=$?
      return
    fi
    sleep 0.05
  done
}

new_home() {
  local h
  h=$(mktemp -d "${TMPDIR:-/tmp}/plonkwerk-window-home.XXXXXX")
  homes+=("$h")
  echo "$h"
}

if [ "$mode" = headless ]; then
  home=$(new_home)
  note "run without a display, HOME=$home"
  env -u DISPLAY -u WAYLAND_DISPLAY "${program_env[@]}" HOME="$home" PK_NOTICE_URL="$notice_url" "$program" > "$out/headless.program.log" 2>&1 &
  pid=$!
  children+=("$pid")
  sleep 1.5
  if ! kill -0 "$pid" 2> /dev/null; then
    fail "the program ended by itself without a display"
  else
    kill -TERM "$pid"
    wait_for_exit "$pid" 10
    [ "$exit_code" = 0 ] || fail "exit after SIGTERM: $exit_code (expected 0)"
  fi
  settings=$(settings_of "$home")
  cp "$settings" "$out/headless.settings" 2> /dev/null || true
  [ "$(setting "$settings" audioSetup)" = "<absent>" ] || fail "a first run left \"audioSetup\" behind"
  [ "$(setting "$settings" audioOpenPending)" = "<absent>" ] || fail "\"audioOpenPending\" left behind"
  note "headless: $failures failure(s)"
  exit $((failures > 0))
fi

# --- Window mode -------------------------------------------------------------------------------
display_file="$out/display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3> "$display_file" > "$out/xvfb.log" 2>&1 &
children+=("$!")
for ((i = 0; i < 200; i++)); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
[ -s "$display_file" ] || { note "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$display_file")"
note "Xvfb on $DISPLAY; notices at $notice_url"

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

# How many pixels of JUCE's feedback notice bar (light goldenrod yellow, #FAFAD2, with a dark
# goldenrod line, #B8860B) the top 32 rows of the content hold.
feedback_notice_pixels() {
  convert "$1" -crop "x32+0+$page_y" +repage txt:- | grep -ciE '#(FAFAD2|B8860B)' || true
}

# The checks of the captured page of run $1 (capture $2, window size $3 x $4), made after the
# program has idled on it. Probes of the editor page's own widgets (in page units scaled to the
# page at page_x, page_y) go here, by run.
check_page() {
  local name=$1 shot=$2
  local notice
  notice=$(feedback_notice_pixels "$shot")
  [ "$notice" -eq 0 ] || fail "$name: JUCE's feedback notice is shown ($notice pixels of its colours)"
}
page_times=()
idle_cpus=()

# run <name> <quit: close|term> [seed settings file]
run() {
  local name=$1 quit=$2 seed=${3:-}
  local home settings
  home=$(new_home)
  settings=$(settings_of "$home")
  if [ -n "$seed" ]; then
    mkdir -p "$(dirname "$settings")"
    cp "$seed" "$settings"
  fi
  note "run $name: HOME=$home"

  local start pid
  start=$(date +%s%N)
  env "${program_env[@]}" HOME="$home" PK_NOTICE_URL="$notice_url" "$program" > "$out/$name.program.log" 2>&1 &
  pid=$!
  children+=("$pid")

  # The page: the first capture of the window whose content is not one flat colour.
  local wid="" shot="$out/$name.png" shown="" spread=0
  for ((i = 0; i < 400; i++)); do
    if [ -z "$wid" ]; then
      wid=$(xdotool search --onlyvisible --name '^Plonkwerk$' 2> /dev/null | head -1 || true)
    fi
    if [ -n "$wid" ] && import -window "$wid" "$shot" 2> /dev/null; then
      spread=$(content_spread "$shot")
      if awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }'; then
        shown=$(date +%s%N)
        break
      fi
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.02
  done
  if [ -z "$shown" ]; then
    fail "$name: no painted page (window '$wid', spread $spread)"
    kill -KILL "$pid" 2> /dev/null || true
    return
  fi
  local page_ms=$(((shown - start) / 1000000))
  page_times+=("$page_ms")
  note "$name: page painted ${page_ms} ms after the start (content spread $spread)"

  # Idle: after the deferred audio start and the first timers, nothing playing.
  sleep 1.5
  import -window "$wid" "$shot"
  local ticks_per_second t0 t1 c0 c1
  ticks_per_second=$(getconf CLK_TCK)
  c0=$(cpu_ticks "$pid")
  t0=$(date +%s%N)
  sleep 4
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s%N)
  local idle
  idle=$(awk -v c="$((c1 - c0))" -v hz="$ticks_per_second" -v ns="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * (c / hz) / (ns / 1e9) }')
  idle_cpus+=("$idle")
  note "$name: idle CPU ${idle}% of one core over $(((t1 - t0) / 1000000)) ms"

  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$wid")
  eval "$geometry"
  note "$name: window ${WIDTH}x${HEIGHT}"
  check_page "$name" "$shot" "$WIDTH" "$HEIGHT"

  if [ -d /dev/snd ] && ls -l "/proc/$pid/fd" 2> /dev/null | grep -q /dev/snd; then
    echo "$name: a sound device is open" >> "$out/$name.devices"
  fi

  if [ "$quit" = close ]; then
    # JUCE's close button sits at the right end of its title bar.
    xdotool mousemove --window "$wid" $((WIDTH - frame - 12)) $((frame + title_bar / 2)) click 1
  else
    kill -TERM "$pid"
  fi
  wait_for_exit "$pid" 15
  if [ "$exit_code" != 0 ]; then
    fail "$name: exit after '$quit': $exit_code (expected 0)"
    kill -KILL "$pid" 2> /dev/null || true
  fi
  note "$name: quit by '$quit', exit $exit_code"
  cp "$settings" "$out/$name.settings" 2> /dev/null || true
  last_settings=$settings
  last_home=$home
}

# 1. A first run, quit with the close button: the processor's state is saved, and no audio
#    setup is left behind (nothing was chosen).
run first-run close
[ "$(setting "$last_settings" audioSetup)" = "<absent>" ] || fail "first-run: \"audioSetup\" left behind"
[ "$(setting "$last_settings" filterState)" != "<absent>" ] || fail "first-run: the processor's state was not saved"
[ "$(setting "$last_settings" audioOpenPending)" = "<absent>" ] || fail "first-run: \"audioOpenPending\" left behind"

# 2. The last opening never finished: no device opens, and the key is still set after a quit by
#    SIGTERM (a desktop session ending), which keeps the settings.
seed="$out/pending.seed"
cat > "$seed" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioOpenPending" val="1"/>
</PROPERTIES>
XML
run pending term "$seed"
[ "$(setting "$last_settings" audioOpenPending)" = 1 ] || fail "pending: \"audioOpenPending\" is $(setting "$last_settings" audioOpenPending) after the quit (expected 1)"
[ "$(setting "$last_settings" audioSetup)" = "<absent>" ] || fail "pending: \"audioSetup\" left behind"
[ "$(setting "$last_settings" filterState)" != "<absent>" ] || fail "pending: SIGTERM lost the processor's state"
[ ! -f "$out/pending.devices" ] || fail "pending: a sound device was opened"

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
run kept term "$seed"
grep -q 'audioOutputDeviceName="Plonkwerk Test Card"' "$last_settings" || fail "kept: the saved audio setup is gone"

# 4. A damaged settings file: the page still shows, and the old file is kept beside the new one.
seed="$out/damaged.seed"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="1' > "$seed"
run damaged term "$seed"
[ -f "$last_home/.Plonkwerk/Plonkwerk.settings.damaged" ] || fail "damaged: the damaged file was not kept"

echo
note "time to page (ms): ${page_times[*]:-none}   (goal: under 1000)"
note "idle CPU (% of one core): ${idle_cpus[*]:-none}   (goal: under 2)"
note "captures and logs: $out"
note "$failures failure(s)"
exit $((failures > 0))
