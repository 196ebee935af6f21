#!/usr/bin/env bash
# The screensaver and the installer as Windows runs them, under wine on a
# private X server: /s covers the screen and ends on a key, a click or the
# mouse moved (not on a jitter); /p draws into a window of the same process
# and, from a process of its own, ends when its window goes; /c keeps what OK
# accepts and nothing else; bad arguments are refused with status 2; the
# silent install puts every file and registry entry in place and the silent
# uninstall takes them all away.
#
# Usage: saver_test.sh BUILD_DIR [--prefix WINEPREFIX]: BUILD_DIR the Windows
# build (vgademo.scr, the preview probe, the installer); WINEPREFIX a scratch
# prefix of the caller's with unmanaged windows (which the installer is
# installed into and removed from), else this makes its own. The X server is
# always a private one of its own: the saver covers the screen it runs on.
# Prints a TAP line for each check and the totals; status 1 when any failed.
set -uo pipefail
build=$(cd "$1" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
scratch=$(mktemp -d /tmp/vgademo_saver_XXXXXX)
cleanup() {
  wineserver -k 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
if [ "${2:-}" = --prefix ] && [ -n "${3:-}" ]; then
  export WINEPREFIX=$3
  # Wine's processes stay on the display they started on: a fresh start here.
  wineserver -k 2>/dev/null
else
  export WINEPREFIX=$scratch/prefix
  wineboot --init >"$scratch/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi

saver=$build/vgademo.scr
settings='HKCU\Software\vgademo'
passed=0 failed=0
check() {
  local name=$1
  shift
  if "$@" >"$scratch/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok $((passed + failed)) - $name"
  else
    failed=$((failed + 1))
    echo "not ok $((passed + failed)) - $name"
    sed 's/^/#   /' "$scratch/check.log"
  fi
}

# The settings as given, NAME=VALUE each; none at all for the defaults.
keep_settings() {
  wine reg delete "$settings" /f >/dev/null 2>&1
  local pair
  for pair in "$@"; do wine reg add "$settings" /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1; done
}
setting() { wine reg query "$settings" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { print $3 }'; }

# Waits up to 10 s for an X window of wine's named exactly $1.
await_window() {
  local _
  for _ in $(seq 100); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window named '$1' appeared"
  return 1
}
# Waits up to $2 s for process $1 to end; its status in $ended_status.
await_end() {
  local _
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1"
    wait "$1" 2>/dev/null
    echo "still running after $2 s"
    return 1
  fi
  wait "$1"
  ended_status=$?
}

# The run's picture covers the screen: the root's own colour shows nowhere,
# and the effects' colours do (looked at again for up to 10 s, as the first
# frames may be slow to come on a busy machine).
covers_screen() {
  local _
  for _ in $(seq 40); do
    xwd -root -silent | convert xwd:- -format %c histogram:info:- >"$scratch/colours"
    ! grep -qi '#123456' "$scratch/colours" && [ "$(grep -vc '#000000' "$scratch/colours")" -ge 2 ] && return 0
    sleep 0.25
  done
  grep -qi '#123456' "$scratch/colours" && echo "the root window shows through" || echo "the screen is all black"
  cat "$scratch/colours"
  return 1
}

# /s: over the screen at once; the input, xdotool's words, ends it with 0.
# A move of a pixel or two before it does not.
saver_ends_on() {
  keep_settings Start=4
  xsetroot -solid '#123456'
  wine "$saver" /s 2>"$scratch/stderr" &
  local pid=$!
  await_window vgademo || return 1
  covers_screen || return 1
  xdotool mousemove_relative -- 2 -1
  sleep 0.5
  kill -0 $pid || { echo "a jitter of the mouse ended it"; return 1; }
  xdotool "$@"
  await_end $pid 5 || return 1
  [ "$ended_status" -eq 0 ] || { echo "status $ended_status"; return 1; }
  [ ! -s "$scratch/stderr" ] || { cat "$scratch/stderr"; return 1; }
}

# /s over two monitors side by side, 800x600 and 1000x600 (Xephyr's two
# heads inside this X server, which wine sees through Xinerama once told not
# to ask RandR, where Xephyr has one output): the same picture on each, the
# second with black borders at its sides. Two looks at most, in case one
# falls between the two pictures' drawing.
two_monitors() {
  local outer=$DISPLAY status=1 look _
  Xephyr -displayfd 3 +xinerama -screen 800x600 -screen 1000x600 -nolisten tcp 3>"$scratch/xephyr" 2>/dev/null &
  local xephyr=$!
  for _ in $(seq 50); do [ -s "$scratch/xephyr" ] && break; sleep 0.1; done
  # Wine's processes stay on the display they started on and its desktop
  # keeps the monitors it found: a fresh start on Xephyr, the setting made.
  wineserver -k 2>/dev/null
  DISPLAY=:$(cat "$scratch/xephyr")
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
  wineserver -k 2>/dev/null
  keep_settings Start=5
  wine "$saver" /s &
  local pid=$!
  if await_window vgademo; then
    # Up to 10 s for the first colours, then two looks at most at the pictures drawn.
    local drawn=0 differ borders colours
    for look in $(seq 40); do
      xwd -root -silent | convert xwd:- "$scratch/two.png"
      convert "$scratch/two.png" -crop 800x600+0+0 +repage "$scratch/first.png"
      colours=$(convert "$scratch/first.png" -format %k info:)
      if [ "$colours" -ge 3 ]; then
        convert "$scratch/two.png" -crop 800x600+900+0 +repage "$scratch/second.png"
        differ=$(compare -metric AE "$scratch/first.png" "$scratch/second.png" null: 2>&1)
        borders=$(convert "$scratch/two.png" \( -clone 0 -crop 100x600+800+0 \) \( -clone 0 -crop 100x600+1700+0 \) \
          -delete 0 -append -format %c histogram:info:- | grep -vc '#000000')
        echo "look $look: $differ pixels differ, $borders colours but black in the borders, $colours colours"
        [ "$differ" = 0 ] && [ "$borders" = 0 ] && { status=0; break; }
        drawn=$((drawn + 1))
        [ "$drawn" -lt 2 ] || break
      fi
      sleep 0.25
    done
    [ "$drawn" -gt 0 ] || [ "$status" -eq 0 ] || echo "the pictures stayed black"
  fi
  xdotool key a
  await_end $pid 5 || status=1
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1
  wineserver -k 2>/dev/null
  kill $xephyr
  export DISPLAY=$outer
  return $status
}

# Settings it cannot use: the defaults run, and one line says which.
falls_back_once() {
  keep_settings Speed=5000 Cycle=soon
  wine reg add "$settings" /v Start /t REG_DWORD /d 5 /f >/dev/null 2>&1  # a number, not text
  wine "$saver" /s 2>"$scratch/stderr" &
  local pid=$!
  await_window vgademo || return 1
  xdotool key space
  await_end $pid 5 || return 1
  [ "$ended_status" -eq 0 ] || { echo "status $ended_status"; return 1; }
  cat "$scratch/stderr"
  local told="^vgademo: saved settings: Cycle 'soon' needs .*, so it is 30; Speed '5000' needs .*, so it is 1;"
  told+=" Start cannot be read, so it is random$"
  [ "$(wc -l <"$scratch/stderr")" -eq 1 ] && grep -q "$told" "$scratch/stderr"
}

# Each refusal: status 2, the reason on standard error, nothing run.
refuses() {
  local says=$1
  shift
  wine "$saver" "$@" </dev/null 2>"$scratch/stderr"
  local status=$?
  cat "$scratch/stderr"
  [ "$status" -eq 2 ] && grep -q "^vgademo: .*$says" "$scratch/stderr"
}

# Run by hand (from the desktop: no standard error), the reason in a
# message box, which Return closes; still status 2.
refuses_in_a_box() {
  wine start /wait /unix "$saver" /x &
  local pid=$!
  await_window vgademo || return 1
  xdotool key Return
  await_end $pid 5 || return 1
  [ "$ended_status" -eq 2 ] || { echo "status $ended_status"; return 1; }
}

# /c: the dialog, its first field (the seconds) focused with its text
# selected, so typing replaces it; then the keys that close it.
settings_dialog() {
  wine "$saver" /c &
  local pid=$!
  await_window 'vgademo screensaver settings' || return 1
  sleep 0.5
  local key
  for key in "$@"; do
    # shellcheck disable=SC2086  # xdotool's command and its arguments, as words
    xdotool $key
    sleep 0.3
  done
  await_end $pid 5 || return 1
  [ "$ended_status" -eq 0 ] || { echo "status $ended_status"; return 1; }
}
ok_saves() {
  keep_settings Cycle=45 Speed=2 Start=random
  settings_dialog "type 12" "key Return" || return 1
  if [ "$(setting Cycle)" != 12 ] || [ "$(setting Speed)" != 2 ] || [ "$(setting Start)" != random ]; then
    echo "kept: Cycle $(setting Cycle), Speed $(setting Speed), Start $(setting Start)"
    return 1
  fi
}
cancel_keeps_nothing() {
  keep_settings Cycle=45
  settings_dialog "type 12" "key Escape" || return 1
  [ "$(setting Cycle)" = 45 ] || { echo "kept Cycle $(setting Cycle)"; return 1; }
}
# OK with a value out of range keeps the dialog open and nothing saved.
refused_value_stays() {
  keep_settings Cycle=45
  settings_dialog "type 0" "key Return" "key Escape" || return 1
  [ "$(setting Cycle)" = 45 ] || { echo "kept Cycle $(setting Cycle)"; return 1; }
}

preview_here() { wine "$build/vgademo_preview_probe.exe" here; }
preview_apart() { wine "$build/vgademo_preview_probe.exe" apart "$(winepath -w "$saver")"; }

# The silent install and uninstall, each file and registry entry looked for.
installed_files() {
  local drive=$WINEPREFIX/drive_c
  printf '%s\n' "$drive/Program Files/vgademo/vgademo.exe" "$drive/Program Files/vgademo/uninstall.exe" \
    "$drive/Program Files/vgademo/README.md" "$drive/Program Files/vgademo/LICENSE.txt" \
    "$drive/windows/system32/vgademo.scr" "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/vgademo.lnk"
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vgademo'
install_puts_everything() {
  local setup=("$build"/vgademo-*-windows-x64-setup.exe) file status=0
  wine "${setup[0]}" /S || { echo "the installer ended with $?"; return 1; }
  while IFS= read -r file; do
    [ -f "$file" ] || { echo "not installed: $file"; status=1; }
  done < <(installed_files)
  cmp -s "$build/vgademo.scr" "$WINEPREFIX/drive_c/windows/system32/vgademo.scr" || { echo "another vgademo.scr"; status=1; }
  wine reg query "$uninstall_key" /reg:64 | tr -d '\r' >"$scratch/uninstall"
  cat "$scratch/uninstall"
  # The version the setup's name carries, the project's.
  local version=${setup[0]##*/vgademo-}
  version=${version%-windows-x64-setup.exe}
  grep -q '^    UninstallString    REG_SZ    "C:\\Program Files\\vgademo\\uninstall.exe"$' "$scratch/uninstall" ||
    { echo "no uninstaller registered"; status=1; }
  grep -qx "    DisplayVersion    REG_SZ    $version" "$scratch/uninstall" || { echo "not version $version"; status=1; }
  return $status
}
uninstall_takes_everything() {
  wine 'C:\Program Files\vgademo\uninstall.exe' /S || { echo "the uninstaller ended with $?"; return 1; }
  # The uninstaller runs on from a copy of itself, so that it can delete itself.
  local _ file status=0
  for _ in $(seq 100); do
    [ -e "$WINEPREFIX/drive_c/Program Files/vgademo" ] || break
    sleep 0.1
  done
  while IFS= read -r file; do
    [ ! -e "$file" ] || { echo "left behind: $file"; status=1; }
  done < <(installed_files)
  [ ! -e "$WINEPREFIX/drive_c/Program Files/vgademo" ] || { echo "left behind: the program's folder"; status=1; }
  ! wine reg query "$uninstall_key" /reg:64 >/dev/null 2>&1 || { echo "left behind: $uninstall_key"; status=1; }
  return $status
}

check "/s covers the screen and ends on the mouse moved" saver_ends_on mousemove_relative 40 30
check "/s ends on a key" saver_ends_on key a
check "/s ends on a click" saver_ends_on click 1
check "/s over two monitors: the same picture on each at the fill rule" two_monitors
check "/s runs on defaults where the settings are unusable, said in one line" falls_back_once
# Each: the arguments, then what the message says.
while IFS='|' read -r args says; do
  read -ra words <<<"$args"
  check "refuses $args" refuses "$says" "${words[@]}"
done <<'REFUSALS'
/p|/p needs the handle
/p 4000000000|/p 4000000000: no window to draw into
/p:12x|'12x' is not a window handle
/s 5|unexpected argument '5'
-x|unknown argument '-x'
REFUSALS
check "refuses by hand in a message box" refuses_in_a_box
check "/p draws into a window of its own process, at its size, and ends when it goes" preview_here
check "/p from a process of its own puts its window in the preview's and ends when it goes" preview_apart
check "/c: OK keeps the settings" ok_saves
check "/c: Cancel keeps nothing" cancel_keeps_nothing
check "/c: OK with a value out of range keeps the dialog open" refused_value_stays
check "the silent install puts every file and registry entry in place" install_puts_everything
check "the silent uninstall takes every one away" uninstall_takes_everything
keep_settings

echo "# pass $passed"
echo "# fail $failed"
[ "$failed" -eq 0 ]
