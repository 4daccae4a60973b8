#!/usr/bin/env bash
# Checks of the installed program and its desktop files, as a user and a distribution get
# them. usage: install_checks.sh CHECK STAGE [BUILD] [SOURCE]
#   stage      cmake --install BUILD into STAGE with DESTDIR, under a prefix of its own
#   plays      the installed game plays from an empty folder and prints the score
#   data-dir   ZAPNIK_DATA with upper-case copies (ZNK.00n) is where the data comes from
#   no-data    no data anywhere: the exact cannot-open message, the folders on stderr
#   desktop    desktop-file-validate, appstreamcli validate, both manual pages lint-free
#   changelog  the Debian changelog and the software centre's releases say what CHANGELOG.md
#              says: installed, and for an item written into a copy of the sources
#   scripts    scripts/install into ~/.local, not on PATH: launchers that name the game's
#              path; scripts/uninstall removes exactly that, and refuses a second time
#   release    scripts/release: the same tarball twice, the sources and nothing built
#   package    scripts/package --check: built twice the same; lintian finds no errors; the
#              package's game finds its data; no made-up address or home page; Built-Using
#              names the font's package; the upstream changelog is CHANGELOG.md, and the
#              maintainer is named in the Debian changelog's entry alone
set -euo pipefail
check="$1"
stage="$2"
prefix=/opt/zapnik-test
game="$stage$prefix/bin/zapnik"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the game with nothing of the caller's environment but what is given.
run_game() { env -i PATH=/usr/bin:/bin HOME="$work/home" ZAPNIK_DISPLAY=headless ZAPNIK_CLOCK=virtual \
                 ZAPNIK_TIME=7 ZAPNIK_FPS=0 "$@"; }
cannot_open() { printf '\a\r\n\r\n<ZAPNIK \xafCannot open %s\xae ABORT>\r\n\r\n' "$1"; }
# The items of CHANGELOG.md's newest release, one a line, as written there.
newest_items() { awk '/^## [0-9]/ { if (seen) exit; seen = 1; next } /^## / { if (seen) exit }
                      seen && /^- / { if (item != "") print item; item = substr($0, 3); next }
                      seen && /^[ \t]+[^ \t]/ && item != "" { sub(/^[ \t]+/, ""); item = item " " $0; next }
                      seen && item != "" { print item; item = "" }
                      END { if (item != "") print item }' "$1"; }
# The items of a Debian changelog's first entry, one a line, unwrapped.
debian_items() { awk '/^ -- / { exit } /^  \* / { if (item != "") print item; item = substr($0, 5); next }
                      /^    / { item = item " " substr($0, 5) } END { if (item != "") print item }' "$1"; }
# An item as the software centre's list item: XML's characters escaped, `code` as <code>.
appstream_item() { printf '<li>%s</li>\n' "$1" | sed -e 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g' \
                     -e 's/^&lt;li&gt;/<li>/; s/&lt;\/li&gt;$/<\/li>/' -E -e 's/`([^`]+)`/<code>\1<\/code>/g'; }
# Every item of CHANGELOG.md's newest release is one of the Debian changelog's and the
# software centre's, and both name its version.
same_releases() {  # CHANGELOG.md changelog metainfo.xml
  local version item
  version="$(sed -n 's/^## \([0-9][0-9.]*\) - .*/\1/p' "$1" | head -1)"
  head -1 "$2" | grep -qF "zapnik ($version-1) " || fail "the Debian changelog's first entry is not $version-1: $(head -1 "$2")"
  grep -qF "<release version=\"$version\"" "$3" || fail "the software centre's releases have no $version"
  debian_items "$2" >"$work/debian-items"
  [ "$(newest_items "$1" | wc -l)" -gt 0 ] || fail "CHANGELOG.md's newest release has no items"
  while IFS= read -r item; do
    grep -qxF -- "$item" "$work/debian-items" || fail "the Debian changelog lacks the item: $item"
    grep -qF -- "$(appstream_item "$item")" "$3" || fail "the software centre's releases lack the item: $item"
  done < <(newest_items "$1")
}

case "$check" in
stage)
  rm -rf "$stage"
  DESTDIR="$stage" cmake --install "$3" --prefix "$prefix" --strip >/dev/null
  ;;
plays)
  mkdir -p "$work/empty" && cd "$work/empty"
  out="$(run_game "ZAPNIK_KEYS=0:32 300:32" "$game" 3)"
  [[ "$out" == *"You fried "*" nasty little bugs!"* ]] || fail "no score line: $out"
  [ -z "$(ls -A "$work/empty")" ] || fail "the game wrote into the current folder"
  ;;
data-dir)
  # A backdrop of another size than the installed one shows where the data came from.
  mkdir -p "$work/empty" "$work/DOS" && cd "$work/empty"
  cp "$stage$prefix/share/zapnik/znk.002" "$work/DOS/ZNK.001"
  cp "$stage$prefix/share/zapnik/znk.002" "$work/DOS/ZNK.002"
  cp "$stage$prefix/share/zapnik/znk.003" "$work/DOS/ZNK.003"
  run_game "ZAPNIK_KEYS=0:32 30:32" ZAPNIK_TRACE="$work/trace" ZAPNIK_DATA="$work/DOS" "$game" >/dev/null
  grep -qx 'putimage 150 0 0 16x12' "$work/trace" || fail "the backdrop did not come from ZAPNIK_DATA"
  run_game "ZAPNIK_KEYS=0:32 30:32" ZAPNIK_TRACE="$work/trace" "$game" >/dev/null
  grep -qx 'putimage 150 0 0 288x340' "$work/trace" || fail "the installed backdrop was not loaded"
  ;;
no-data)
  mv "$stage$prefix/share/zapnik" "$stage$prefix/share/zapnik.away"
  trap 'mv "$stage$prefix/share/zapnik.away" "$stage$prefix/share/zapnik"; rm -rf "$work"' EXIT
  mkdir -p "$work/empty" && cd "$work/empty"
  status=0
  run_game ZAPNIK_DATA="$work/nowhere" "$game" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "status $status, not 1"
  cannot_open ZNK.001 | cmp - "$work/out" || fail "stdout is not the cannot-open message: $(cat -v "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line on stderr: $(cat "$work/err")"
  for folder in "$work/empty" "$work/nowhere" "$stage$prefix/share/zapnik"; do
    grep -qF "$folder" "$work/err" || fail "stderr does not name $folder: $(cat "$work/err")"
  done
  ;;
desktop)
  share="$stage$prefix/share"
  # Both launchers validate without a word: no error, no warning, no hint. The screensaver's,
  # and XScreenSaver's hack entry, start it as a screensaver.
  saver="$share/applications/screensavers/zapnik.desktop"
  for entry in "$share/applications/zapnik.desktop" "$saver"; do
    said="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $said"
    [ -z "$said" ] || fail "desktop-file-validate says: $said"
  done
  grep -qx 'Categories=Settings;Screensaver;' "$saver" || fail "the screensaver's launcher is not in Screensaver"
  # Installed where no session's PATH finds it, both launchers name the game by its path.
  grep -qx "Exec=$prefix/bin/zapnik --screensaver -root" "$saver" || fail "the screensaver's launcher does not start one"
  grep -qx "Exec=$prefix/bin/zapnik" "$share/applications/zapnik.desktop" || fail "the launcher does not name $prefix/bin/zapnik"
  grep -q '<screensaver name="zapnik"' "$share/xscreensaver/config/zapnik.xml" || fail "no XScreenSaver hack entry"
  grep -q '<command arg="--screensaver"/>' "$share/xscreensaver/config/zapnik.xml" ||
    fail "the hack entry does not start the screensaver"
  appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml >"$work/as" || { cat "$work/as"; fail "appstreamcli"; }
  for page in "$share/man/man6/zapnik.6.gz" "$share/man/man1/zapnik-image.1.gz"; do
    zcat "$page" | groff -man -ww -z 2>"$work/groff"
    [ ! -s "$work/groff" ] || fail "groff warns on $page: $(cat "$work/groff")"
    MANWIDTH=80 man --warnings -l "$page" 2>"$work/man" >/dev/null
    [ ! -s "$work/man" ] || fail "man warns on $page: $(cat "$work/man")"
  done
  # The manual page has every option the program's help lists.
  for option in $(run_game "$game" --help | grep -o -- '--[a-z]\+' | sort -u); do
    zcat "$share/man/man6/zapnik.6.gz" | grep -qF -- "${option//-/\\-}" || fail "zapnik(6) lacks $option"
  done
  # Nothing installed names a made-up address or home page.
  if grep -rlI 'example\.\(org\|com\|net\)' "$stage$prefix"; then fail "an installed file names example.org"; fi
  for size in 16 32 48 64 128 256; do
    file "$share/icons/hicolor/${size}x${size}/apps/zapnik.png" | grep -q "PNG image data, $size x $size" ||
      fail "no ${size}x${size} icon"
  done
  ;;
package)
  build="$3"
  source="$4"
  # Built twice, from the checkout and from the release tarball, in other folders: the same
  # bytes. A package needs a maintainer; this one is the test's own. The sanitizers' run of
  # the tests builds the same package (its build has no sanitizers), so it builds it once.
  twice=--check
  [ -z "${ZAPNIK_SANITIZED:-}" ] || twice=
  deb="$(ZAPNIK_MAINTAINER="Zapnik package test <package-test@zapnik.test>" ZAPNIK_PACKAGE_BUILD="$build/package-build" \
         "$source/scripts/package" $twice "$work" | tail -1)"
  lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian finds errors"
  dpkg-deb -f "$deb" Section | grep -qx games || fail "section is not games"
  dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "no dependencies found: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -f "$deb" Maintainer | grep -qx 'Zapnik package test <package-test@zapnik.test>' ||
    fail "the maintainer is not the one given: $(dpkg-deb -f "$deb" Maintainer)"
  [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a home page that was not given: $(dpkg-deb -f "$deb" Homepage)"
  dpkg-deb -x "$deb" "$work/root"
  if grep -rlI 'example\.\(org\|com\|net\)' "$work/root"; then fail "a packaged file names example.org"; fi
  # The font built in from console-data is named, at the version the build used.
  font_source="console-data (= $(dpkg-query -W -f='${Version}' console-data))"
  [ "$(dpkg-deb -f "$deb" Built-Using)" = "$font_source" ] ||
    fail "Built-Using is '$(dpkg-deb -f "$deb" Built-Using)', not '$font_source'"
  # The upstream changelog is the project's own; the Debian changelog's one entry is this
  # package's, signed by its maintainer, who is named nowhere else in the package.
  doc="$work/root/usr/share/doc/zapnik"
  zcat "$doc/changelog.gz" | cmp - "$source/CHANGELOG.md" || fail "the upstream changelog.gz is not CHANGELOG.md"
  first="$(zcat "$doc/changelog.Debian.gz" | sed -n 1p)"
  [[ "$first" == "zapnik ($(dpkg-deb -f "$deb" Version)) "* ]] ||
    fail "the Debian changelog's entry is not the package's version: $first"
  [ "$(zcat "$doc/changelog.Debian.gz" | grep -c '^zapnik (')" -eq 1 ] || fail "the Debian changelog has more than one entry"
  zcat "$doc/changelog.Debian.gz" | grep -q '^ -- Zapnik package test <package-test@zapnik.test>  ' ||
    fail "the Debian changelog is not signed by the maintainer"
  while IFS= read -r -d '' file; do
    [ "$file" != "$doc/changelog.Debian.gz" ] || continue
    case "$file" in *.gz) text() { zcat "$file"; } ;; *) text() { cat "$file"; } ;; esac
    if text | grep -aF 'package-test@zapnik.test' >/dev/null; then fail "${file#"$work/root"} names the package's maintainer"; fi
  done < <(find "$work/root" -type f -print0)
  help="$(run_game "$work/root/usr/games/zapnik" --help | tail -1)"
  [ "$help" = "Report bugs to whoever built this copy: it names no place for them." ] ||
    fail "--help's last line is: $help"
  [ -x "$work/root/usr/games/zapnik" ] || fail "no /usr/games/zapnik"
  for saver in applications/screensavers/zapnik.desktop xscreensaver/config/zapnik.xml; do
    [ -f "$work/root/usr/share/$saver" ] || fail "the package lacks /usr/share/$saver"
  done
  # /usr/games is on every session's PATH: the package's launchers start the game by name.
  grep -qx 'Exec=zapnik' "$work/root/usr/share/applications/zapnik.desktop" || fail "the package's launcher is not Exec=zapnik"
  grep -qx 'Exec=zapnik --screensaver -root' "$work/root/usr/share/applications/screensavers/zapnik.desktop" ||
    fail "the package's screensaver launcher is not Exec=zapnik --screensaver -root"
  mkdir -p "$work/empty" && cd "$work/empty"
  out="$(run_game "ZAPNIK_KEYS=0:32 30:32" "$work/root/usr/games/zapnik")"
  [[ "$out" == *"nasty little bugs!"* ]] || fail "the packaged game does not find /usr/share/games/zapnik: $out"
  ;;
scripts)
  # scripts/install and scripts/uninstall as a user runs them, from a clean copy of the
  # sources, into ~/.local of a home whose ~/.local/bin is not on PATH, beside files of
  # others. They install from the tests' build, which has built everything already
  # (scripts/install builds build-play/ otherwise).
  build="$3"
  source="$4"
  copy="$work/copy"
  mkdir -p "$copy"
  tar -xzf "$("$source/scripts/release" "$work" | sed -n 1p)" -C "$copy" --strip-components=1
  home="$work/home"
  prefix="$home/.local"
  mkdir -p "$prefix/share/applications" "$prefix/share/icons/hicolor/16x16/apps"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$prefix/share/applications/other.desktop"
  (cd "$home" && find . | LC_ALL=C sort) >"$work/before"
  as_user() { env -i PATH=/usr/bin:/bin HOME="$home" ZAPNIK_INSTALL_BUILD="$build" "$@"; }
  as_user "$copy/scripts/install" >"$work/out" 2>&1 || { cat "$work/out"; fail "scripts/install"; }
  said="$(tail -1 "$work/out")"
  [ "$said" = "Installed in $prefix: run $prefix/bin/zapnik from any folder, or start Zapnik from the desktop's menu. scripts/uninstall $prefix removes it." ] ||
    fail "scripts/install says: $said"
  for entry in "$prefix/share/applications/zapnik.desktop" "$prefix/share/applications/screensavers/zapnik.desktop"; do
    said="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $said"
    [ -z "$said" ] || fail "desktop-file-validate says: $said"
    grep -qx "TryExec=$prefix/bin/zapnik" "$entry" || fail "$entry does not try $prefix/bin/zapnik: $(grep Exec "$entry")"
    # What the launcher runs starts the game without PATH's help.
    command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    [ "$command" = "$prefix/bin/zapnik" ] || fail "$entry runs $command"
    said="$(env -i PATH=/usr/bin:/bin "$command" --version)" || fail "$command does not start the game"
    [[ "$said" == "zapnik "* ]] || fail "$command is not the game: $said"
  done
  as_user "$copy/scripts/uninstall" >"$work/out" 2>&1 || { cat "$work/out"; fail "scripts/uninstall"; }
  (cd "$home" && find . | LC_ALL=C sort) >"$work/after"
  diff "$work/before" "$work/after" >&2 || fail "the uninstall did not leave the home as it was before the install"
  # Nothing of it there any more: said, and refused.
  if as_user "$copy/scripts/uninstall" 2>"$work/err"; then fail "a second uninstall did not refuse"; fi
  grep -qF "Zapnik is not installed in $prefix" "$work/err" || fail "the second uninstall says: $(cat "$work/err")"
  ;;
changelog)
  source="$3"
  doc="$stage$prefix/share/doc/zapnik"
  cmp "$source/CHANGELOG.md" "$doc/CHANGELOG.md" || fail "the installed CHANGELOG.md is not the sources'"
  for page in "$source"/docs/*.md; do
    cmp "$page" "$doc/docs/$(basename "$page")" || fail "the README's page docs/$(basename "$page") is not installed"
  done
  zcat "$doc/changelog.gz" | cmp - "$source/CHANGELOG.md" || fail "the installed changelog.gz is not CHANGELOG.md"
  zcat "$doc/changelog.Debian.gz" >"$work/changelog"
  same_releases "$source/CHANGELOG.md" "$work/changelog" "$stage$prefix/share/metainfo/org.zapnik.zapnik.metainfo.xml"
  # An item written into a copy of the sources' CHANGELOG.md is in both once configured: one
  # with what CMake's lists, XML and a Debian line's width each take care over.
  copy="$work/copy"
  mkdir -p "$copy"
  tar -xzf "$("$source/scripts/release" "$work" | sed -n 1p)" -C "$copy" --strip-components=1
  item='A planted item; with [brackets, a back\slash, & and <angles> and `code`, long enough to be wrapped twice over in the lines of a Debian changelog'
  ITEM="- $item" awk '{ print } /^## [0-9]/ && !done { print ""; print ENVIRON["ITEM"]; done = 1 }' \
    "$copy/CHANGELOG.md" >"$work/planted"
  mv "$work/planted" "$copy/CHANGELOG.md"
  cmake -S "$copy" -B "$work/build" -DBUILD_TESTING=OFF -DZAPNIK_MAINTAINER="Packager <packager@zapnik.test>" \
    -DZAPNIK_BUG_REPORTS=https://zapnik.test/issues >"$work/configure" 2>&1 || { cat "$work/configure"; fail "configure"; }
  # Bugs go to the project's place for them, not to whoever built it.
  info="$work/build/generated/util/build_info.h"
  grep -qF 'kBugReports = "https://zapnik.test/issues"' "$info" || fail "bugs do not go to the project's place: $(cat "$info")"
  if grep -qF 'packager@' "$info"; then fail "the build's facts name its maintainer: $(cat "$info")"; fi
  metainfo="$work/build/desktop/org.zapnik.zapnik.metainfo.xml"
  same_releases "$copy/CHANGELOG.md" "$work/build/desktop/changelog" "$metainfo"
  grep -qxF -- "$item" <(newest_items "$copy/CHANGELOG.md") || fail "the planted item is not read back from CHANGELOG.md"
  [ "$(awk 'length > 80' "$work/build/desktop/changelog" | wc -l)" -eq 0 ] || fail "a Debian changelog line is over 80 columns"
  appstreamcli validate --no-net "$metainfo" >"$work/as" || { cat "$work/as"; fail "appstreamcli on the planted item"; }
  # A heading of another form stops the configuration, naming the file and its line.
  line="$(grep -n '^## [0-9]' "$copy/CHANGELOG.md" | head -1 | cut -d: -f1)"
  sed -i "${line}s/ - / on /" "$copy/CHANGELOG.md"
  if cmake -S "$copy" -B "$work/build" >"$work/configure" 2>&1; then fail "a bad heading was taken"; fi
  grep -qF "CHANGELOG.md:$line: a heading is" "$work/configure" || fail "the bad heading is not named: $(cat "$work/configure")"
  ;;
release)
  # The release tarball: the same bytes each time, the sources with those of the data files,
  # the icons and the pictures, and nothing built.
  source="$3"
  first="$("$source/scripts/release" "$work/a" | sed -n 1p)"
  second="$("$source/scripts/release" "$work/b" | sed -n 1p)"
  cmp "$first" "$second" || fail "two release tarballs of the same tree differ"
  name="$(basename "$first")"
  [[ "$name" =~ ^zapnik-[0-9]+\.[0-9]+\.[0-9]+\.tar\.gz$ ]] || fail "the tarball is named $name"
  tar -tzf "$first" >"$work/list"
  top="${name%.tar.gz}"
  pages=()
  for page in "$source"/docs/*.md; do pages+=("docs/$(basename "$page")"); done
  [ ${#pages[@]} -gt 0 ] || fail "the sources have no docs/*.md"
  for file in CMakeLists.txt CMakePresets.json LICENSE README.md HACKING.md CHANGELOG.md "${pages[@]}" \
              art/bug.png art/backdrop.png art/fried.png art/draw_art.py tools/icon_gen.cpp desktop/copyright \
              desktop/changelog.cmake scripts/package; do
    grep -qx "$top/$file" "$work/list" || fail "the tarball lacks $file"
  done
  if grep -E "^$top/(build|\.ci|\.git/)" "$work/list"; then fail "the tarball holds what is no source"; fi
  [ "$(grep -cv "^$top/" "$work/list")" -eq 0 ] || fail "the tarball has files outside $top/"
  ;;
*) fail "unknown check $check" ;;
esac
