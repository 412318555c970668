#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs. Usage: install-deps.sh run|test
set -euo pipefail
what=${1:-run}
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)

packages=(build-essential cmake ninja-build pkg-config libsqlite3-dev libpq-dev libsodium-dev
          libxlsxwriter-dev libfontconfig-dev qt6-base-dev qt6-translations-l10n fonts-wqy-zenhei
          fonts-noto-cjk)
if [ "$what" = test ]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev postgresql libfreexl-dev
             xvfb xauth unzip zlib1g-dev dpkg-dev desktop-file-utils postgresql-client
             poppler-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
