#!/usr/bin/env bash
# Installs the Debian packages that building and testing TEMPORIA need, when they are missing.
# As a non-root user it only prints the apt-get line to run.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libncurses-dev
  libsdl2-dev
  libcairo2-dev fonts-dejavu-core
  libgtest-dev
  libvterm-dev
  faketime
  libbenchmark-dev
  clang-14
  libclang-rt-14-dev
  tmux
  man-db dpkg-dev python3-icalendar
  locales
)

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
