#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it, or anything from app/.
# The order, lowest first, is the list below: a subsystem may use the ones before it (the bill
# of materials uses the order picker), never one after it.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(db schema state framework shell admin masterdata orders bom plans flow progress)
rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo 99
}
status=0
while IFS= read -r line; do
  file=${line%%:*}
  from=$(echo "$file" | cut -d/ -f2)
  to=$(echo "$line" | sed -E 's/.*#include "([a-z_]+)\/.*/\1/')
  [ "$from" = "$to" ] && continue
  if [ "$to" = app ] || [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
    echo "upward include: $line" >&2
    status=1
  fi
done < <(grep -rn '#include "[a-z_]*/' src --include='*.h' --include='*.cpp')
[ $status = 0 ] && echo "include graph of src/ runs one way: ${order[*]}"
exit $status
