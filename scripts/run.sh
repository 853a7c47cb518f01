#!/usr/bin/env bash
# Opens the player. Later the content server joins here.
set -euo pipefail
build=${1:-build}
data=${VORDI_DATA_DIR:-$HOME/.local/share/vordi-showroom}
mkdir -p "$data"
exec "$build/vordi-showroom" --data-dir "$data"
