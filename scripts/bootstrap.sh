#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libxml2-dev libxslt1-dev libgumbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libpam0g-dev libglib2.0-dev
  nlohmann-json3-dev libcpp-httplib-dev chromium
  qt6-base-dev libx11-dev libxi-dev libpulse-dev xvfb trayer xdotool x11-utils xauth imagemagick
  clang clang-format libfuzzer-14-dev libclang-rt-14-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
