#!/usr/bin/env bash
# Installs every Debian package the project needs that is not yet installed.
# Does nothing when all are present; runs apt-get update only when it must install.
#
#   tools/setup.sh [--list]
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libprotobuf-dev protobuf-compiler
  nlohmann-json3-dev libtinyxml-dev libpugixml-dev
  libluajit-5.1-dev libboost-dev libbullet-dev
  libvorbis-dev libogg-dev libcurl4-openssl-dev libssl-dev
  libjpeg62-turbo-dev libpng-dev libstb-dev glslang-dev glslang-tools
  libfreetype-dev fonts-dejavu-core clang lld
  libegl-dev libopengl-dev libgl1-mesa-dri
  libx11-dev x11proto-dev libgl-dev xvfb
  ccache
  libpulse-dev pulseaudio libsndfile1-dev
  libspirv-cross-c-shared-dev spirv-tools zlib1g-dev
  libclang-rt-14-dev llvm-14 libc6-dbg
  libgtk-3-dev libgdk-pixbuf-2.0-dev libpango1.0-dev libglib2.0-dev libxtst-dev
  libcairo2-dev
)

# --list: print the packages and install nothing (for tools/check_dependencies.sh).
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
