#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (Clang for the sanitizer build,
# Xvfb for the display tests, Python for the layering check);
# quiet when they are all present.
set -euo pipefail
packages=(cmake ninja-build g++ clang pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev libsdl2-dev libx11-dev libxext-dev libxcb1-dev nettle-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth xdotool python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
