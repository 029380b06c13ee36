#!/usr/bin/env bash
# Installs everything the editor and its tests need on a Debian 12 machine.
# Runs as root, or through sudo when it is available.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config lld clang libclang-rt-14-dev
  qtbase5-dev libqt5network5 libexpat1-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-mplus xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
