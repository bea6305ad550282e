#!/bin/sh
# make package: the Debian package holds the commands, the shipped files, the manual pages, the
# documentation and the completions under /usr, passes lintian without an error or a warning,
# depends on packages this machine has, and installs and removes cleanly. It is installed into
# a scratch root of its own, never into the system, and every command there answers --help and
# --version.
set -eu
build_dir=$1
source_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$work" && cpack -G DEB -B "$work/out" --config "$build_dir/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/out/temporia_"$version"_*.deb) || fail "no package temporia_$version"

dpkg-deb --contents "$package" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/contents"
{
  printf '%s\n' usr/bin/temporia usr/bin/temporia-notes usr/bin/temporia-print \
    usr/lib/temporia/temporia-audio.so usr/lib/temporia/temporia-cups.so \
    usr/lib/temporia/temporia-pdf.so \
    usr/share/doc/temporia/README.md usr/share/doc/temporia/copyright \
    usr/share/doc/temporia/changelog.gz usr/share/temporia/CONFIG.TPR \
    usr/share/temporia/HELP.TPR usr/share/temporia/IBMGRAPH.DRV \
    usr/share/zsh/vendor-completions/_temporia \
    usr/share/applications/dev.temporia.temporia.desktop \
    usr/share/metainfo/dev.temporia.temporia.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/temporia.svg
  for icon in "$source_dir"/packaging/desktop/icons/*/apps/temporia.png; do
    echo "usr/share/icons/hicolor/${icon#"$source_dir"/packaging/desktop/icons/}"
  done
  for command in temporia temporia-notes temporia-print; do
    echo "usr/share/bash-completion/completions/$command"
  done
  for page in "$source_dir"/docs/man/*.1; do echo "usr/share/man/man1/$(basename "$page").gz"; done
  for doc in "$source_dir"/docs/*.md "$source_dir"/docs/*.png; do
    echo "usr/share/doc/temporia/docs/$(basename "$doc")"
  done
} | sort >"$work/expected"
diff -u "$work/expected" "$work/contents" >&2 || fail "the package holds other files"

lintian --fail-on error,warning "$package" >&2 || fail "lintian finds errors or warnings"
dpkg-deb -f "$package" Description | grep -q "syncs the notes with a CalDAV server" ||
  fail "the description does not name the sync"
# The installed README's links lead to installed files.
grep -o '](docs/[^)#]*' "$source_dir/README.md" | sed 's|^](|usr/share/doc/temporia/|' | sort -u |
  while read -r linked; do grep -qx "$linked" "$work/contents" || fail "README links to $linked"; done

for dependency in $(dpkg-deb -f "$package" Depends | sed 's/([^)]*)//g; s/,/ /g'); do
  dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null | grep -q "install ok installed" ||
    fail "depends on $dependency, which this machine does not have"
done

# The program starts without the audio device's, the PDF pages' and the print system's
# libraries; they are recommended, with the font.
depends=$(dpkg-deb -f "$package" Depends)
recommends=$(dpkg-deb -f "$package" Recommends)
for library in libncursesw6 libstdc++6; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
for library in libsdl2 libcairo2 libcups2 fonts-dejavu-core; do
  echo "$depends" | grep -q "$library" && fail "Depends holds $library: $depends"
  echo "$recommends" | grep -q "$library" || fail "Recommends lacks $library: $recommends"
done

# The extracted commands run from where the package puts them.
dpkg-deb -x "$package" "$work/tree"
[ "$("$work/tree/usr/bin/temporia" --version)" = "temporia $version" ] || fail "temporia --version"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root() {
  dpkg --root="$root" --log=/dev/null --force-depends --force-not-root "$@" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg $*"; }
}
dpkg_root --install "$package"
for file in $(cat "$work/expected"); do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
for command in temporia temporia-notes temporia-print; do
  "$root/usr/bin/$command" --help >"$work/help" 2>"$work/help-errors" || fail "$command --help fails"
  grep -q "^Usage: $command" "$work/help" && [ ! -s "$work/help-errors" ] ||
    fail "$command --help does not give its usage on standard output"
  [ "$("$root/usr/bin/$command" --version)" = "$command $version" ] || fail "$command --version"
  status=0
  "$root/usr/bin/$command" --no-such-option >/dev/null 2>"$work/usage" || status=$?
  grep -q "^Usage: $command" "$work/usage" || fail "$command refuses a bad option without its usage"
  case $command in temporia) expected=64 ;; *) expected=2 ;; esac
  [ $status -eq $expected ] || fail "$command --no-such-option exits with $status, not $expected"
done
# The menu entry opens the installed calendar in a terminal, under the Office and Calendar
# categories, with an icon the package holds; what software centres show of it is valid too.
desktop=$root/usr/share/applications/dev.temporia.temporia.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate finds faults in the entry"
grep -qx 'Terminal=true' "$desktop" && grep -qx 'Exec=temporia' "$desktop" &&
  grep -qx 'Categories=Office;Calendar;' "$desktop" || fail "the desktop entry: $(cat "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon.svg"
for png in "$root"/usr/share/icons/hicolor/*/apps/"$icon".png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  [ "$(file -b "$png" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')" = "$size" ] ||
    fail "$png is not $size"
done
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/dev.temporia.temporia.metainfo.xml" \
  >"$work/appstream" 2>&1 || { cat "$work/appstream" >&2; fail "appstreamcli validate finds faults"; }
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/dev.temporia.temporia.metainfo.xml" ||
  fail "the metainfo does not name release $version"

# bash completes the options from the installed completion.
completed=$(bash -c '. "$1"; COMP_WORDS=(temporia-print --paper ""); COMP_CWORD=2
  _temporia temporia-print "" --paper; echo "${COMPREPLY[*]}"' sh \
  "$root/usr/share/bash-completion/completions/temporia-print")
[ "$completed" = "a4 letter" ] || fail "temporia-print --paper completes to \"$completed\""
completed=$(bash -c '. "$1"; COMP_WORDS=(temporia-notes ag); COMP_CWORD=1
  _temporia temporia-notes ag temporia-notes; echo "${COMPREPLY[*]}"' sh \
  "$root/usr/share/bash-completion/completions/temporia-notes")
[ "$completed" = "agenda" ] || fail "temporia-notes ag completes to \"$completed\""
completed=$(bash -c '. "$1"; COMP_WORDS=(temporia-notes -v ag); COMP_CWORD=2
  _temporia temporia-notes ag -v; echo "${COMPREPLY[*]}"' sh \
  "$root/usr/share/bash-completion/completions/temporia-notes")
[ "$completed" = "agenda" ] || fail "temporia-notes -v ag completes to \"$completed\""
dpkg_root --purge temporia
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "left behind after removal: $left"
[ ! -e "$root/usr/share/temporia" ] || fail "share/temporia is left behind"
