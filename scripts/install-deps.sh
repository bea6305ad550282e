#!/usr/bin/env bash
# Installs the Debian packages TEMPORIA needs, when they are missing: `run` for building and
# running the program (make run), `package` for the Debian package besides (make package), `test`
# (the default) for the tests besides (make test, CI).
# As a non-root user it only prints the apt-get line to run.
set -euo pipefail

# Building the program and its modules, and what they load when they run.
run_packages=(
  cmake g++ make pkg-config lld
  libncurses-dev
  libsdl2-dev
  libcairo2-dev fonts-dejavu-core
  libcups2-dev
  libical-dev
)
# Making the Debian package (make package): its dependencies come from dpkg-shlibdeps.
package_packages=(dpkg-dev)
# The tests, the benchmarks, the sanitizer build, the Debian package's checks, the screenshots,
# the icon's sizes and the list of the code that runs first (scripts/hot-code.sh).
test_packages=(
  libgtest-dev
  libvterm-dev
  faketime
  libbenchmark-dev
  clang-14 clang-format clang-tidy
  libclang-rt-14-dev
  tmux valgrind
  man-db lintian file python3-icalendar
  radicale vdirsyncer python3-caldav
  cups-daemon cups cups-client poppler-utils
  locales
  desktop-file-utils appstream
  xvfb xterm xdotool imagemagick librsvg2-bin
  time
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|package|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "TEMPORIA needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
