#!/usr/bin/env bash
# Checks what a user gets with Debian's own tools.
#   check_package.sh install BUILD_DIR VERSION: `cmake --install` at a prefix
#     of its own into a DESTDIR; everything lands under it and works there.
#   check_package.sh deb BUILD_DIR VERSION: CPack's .deb is named, described
#     and built as Debian wants, lintian finds no error or warning, and its
#     files, unpacked, work as installed ones.
# CMAKE and CPACK name the tools of the build, cmake and cpack by default.
set -euo pipefail
mode=$1 build=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a checker that must pass and say nothing.
quietly() {
  local said
  said=$("$@" 2>&1) || fail "$* failed: $said"
  [ -z "$said" ] || fail "$* complained: $said"
}

# The files of one installed tree: the program runs, and the manual page, the
# desktop entry, the metainfo and the icons are clean and agree.
check_tree() {
  local root=$1 prefix=$2
  local share=$root$prefix/share

  local report
  report=$("$root$prefix/games/vgademo" --headless --max-polls 100 --report) || fail "the installed program failed"
  grep -q '"end": "max-polls"' <<<"$report" || fail "unexpected report: $report"
  [ "$("$root$prefix/games/vgademo" --version)" = "vgademo $version" ] || fail "the installed program is not $version"
  # The window's libraries come with its module, loaded only for a window:
  # asked for one without a display, the program loads it and the window
  # itself says there is no display.
  ! readelf -d "$root$prefix/games/vgademo" | grep -E 'NEEDED.*(SDL|X11)' >/dev/null ||
    fail "the program links the window's libraries itself"
  local said status=0
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root$prefix/games/vgademo" --window 2>&1) || status=$?
  [ "$status" -eq 3 ] && grep -q 'no display to open' <<<"$said" || fail "the window module did not load: $said"

  local page=$share/man/man6/vgademo.6.gz
  quietly sh -c "zcat '$page' | groff -man -ww -z"
  lexgrog "$page" | grep ': "vgademo - ' >/dev/null || fail "the manual page's NAME does not parse: $(lexgrog "$page")"
  MANWIDTH=80 man -l "$page" 2>&1 | grep '^EXIT STATUS' >/dev/null || fail "man -l does not render the page"

  local entry
  entry=$(echo "$share"/applications/*.desktop)
  quietly desktop-file-validate "$entry"
  grep -qx "Exec=vgademo" "$entry" || fail "the desktop entry does not start the program"
  local icon
  icon=$(sed -n 's/^Icon=//p' "$entry")
  local size
  for size in 16 32 48 64 128 256; do
    file "$share/icons/hicolor/${size}x$size/apps/$icon.png" | grep "PNG image data, $size x $size," >/dev/null ||
      fail "no ${size}x$size icon $icon"
  done

  # The screensaver's entry: its link runs the program, its settings are named
  # for it, and every command line they make is one the program takes.
  local saver=$root$prefix/libexec/xscreensaver/vgademo
  [ "$("$saver" --version)" = "vgademo $version" ] || fail "the screensaver's link does not run the program"
  local settings
  settings=$(python3 - "$share/xscreensaver/config/vgademo.xml" <<'EOF'
import sys
import xml.etree.ElementTree as tree
saver = tree.parse(sys.argv[1]).getroot()
assert saver.tag == 'screensaver' and saver.get('name') == 'vgademo', 'not the settings of vgademo'
command = ' '.join(c.get('arg') for c in saver.iter('command'))
assert command == '--root', 'the command is not --root'
for number in saver.iter('number'):
    for value in number.get('low'), number.get('high'), number.get('default'):
        print(command, number.get('arg').replace('%', value))
for select in saver.iter('select'):
    for option in select.iter('option'):
        print(command, option.get('arg-set', ''))
EOF
  ) || fail "the screensaver's settings: $settings"
  local line
  while read -r line; do
    # shellcheck disable=SC2086 # the words of a command line
    "$saver" $line --version >/dev/null || fail "the program refuses the screensaver's command line $line"
  done <<<"$settings"

  appstreamcli validate --no-net --explain "$share"/metainfo/*.metainfo.xml >"$scratch/metainfo" ||
    fail "metainfo: $(cat "$scratch/metainfo")"
  # validate-tree also finds the desktop entry the metainfo launches.
  appstreamcli validate-tree --no-net --explain "$root$prefix" >"$scratch/tree" || fail "tree: $(cat "$scratch/tree")"
  ! grep -E '^ *[EWI]: ' "$scratch/metainfo" "$scratch/tree" || fail "appstreamcli has remarks"
}

case $mode in
install)
  prefix=/opt/vgademo-check
  DESTDIR=$scratch/root "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null
  strays=$(cd "$scratch/root" && find . -path ".$prefix" -prune -o -type f -print)
  [ -z "$strays" ] || fail "installed outside the prefix: $strays"
  check_tree "$scratch/root" "$prefix"
  ;;
deb)
  "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack" || fail "cpack: $(cat "$scratch/cpack")"
  deb=$scratch/out/vgademo_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/out")"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
  # dpkg-shlibdeps found the libraries the program links.
  dpkg-deb -f "$deb" Depends | grep 'libsdl2-2.0-0 (>= ' >/dev/null || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
  lintian --fail-on error,warning --display-info "$deb" || fail "lintian"
  dpkg-deb -x "$deb" "$scratch/root"
  zcat "$scratch/root/usr/share/doc/vgademo/changelog.gz" >"$scratch/changelog"
  [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
    fail "packaging/changelog's latest entry is not version $version"
  check_tree "$scratch/root" /usr
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "$mode: ok"
