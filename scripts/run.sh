#!/usr/bin/env bash
# Builds the program and starts it. Settings and data live outside the build folder, so a
# clean build loses nothing: the program reads path.ini beside itself when there is one (as
# earlier versions of this script left in build/release), otherwise the user's own
# ~/.config/korvell/path.ini, which its first start writes together with an embedded database
# in ~/.local/share/korvell.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run

build=${KORVELL_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVELL_BUILD_TESTS=OFF -DKORVELL_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"

if [ -f "$build/path.ini" ]; then
  echo "配置文件: $build/path.ini"
else
  echo "配置文件: ${XDG_CONFIG_HOME:-$HOME/.config}/korvell/path.ini"
fi
if [ -x "$build/korvell" ]; then
  exec "$build/korvell"
fi
