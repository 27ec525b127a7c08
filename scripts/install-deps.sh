#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need, when any is missing.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 fonts-wqy-microhei
          libxml2-dev libpugixml-dev qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_=""
  [ "$(id -u)" = 0 ] || sudo_=sudo
  echo "Installing: ${missing[*]}"
  $sudo_ apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -q "${missing[@]}"
fi
