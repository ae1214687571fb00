#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need.
# Does nothing when everything is already present; uses sudo when not root.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config git
  libboost1.81-dev libboost-json1.81-dev
  libcurl4-openssl-dev zlib1g-dev libssl-dev openssl
  libstb-dev libturbojpeg0-dev libpugixml-dev libsqlite3-dev libtomlplusplus-dev libcli11-dev
  libspdlog-dev libfmt-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  fonts-dejavu-core fonts-lohit-deva fonts-lohit-gujr fonts-lohit-guru fontconfig libfontconfig-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
  gzip coreutils xvfb xauth imagemagick jq
  xdg-utils
  libgtk-3-dev
  python3-pyatspi at-spi2-core dbus-x11
  libwebkit2gtk-4.1-dev xdotool
  dpkg-dev
  libglib2.0-dev dbus python3-dbusmock
)
if [ "${LUDO_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
