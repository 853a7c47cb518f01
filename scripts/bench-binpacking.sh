#!/usr/bin/env bash
# Runs the packer benchmark with the fill comparison against a reference
# box packer (binpackingjs, pinned). Node comes from Debian when missing; the
# npm package goes into a scratch folder outside the tree, never into it.
#   scripts/bench-binpacking.sh [BUILD_DIR]    (default: build)
# Environment: BINPACKING_SCRATCH (default: $TMPDIR/vordi-binpacking).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
scratch="${BINPACKING_SCRATCH:-${TMPDIR:-/tmp}/vordi-binpacking}"
version=4.1.0

case "$(cd "$(dirname "$scratch")" 2>/dev/null && pwd)/" in
  "$root"/*) echo "bench-binpacking: the scratch folder must be outside the tree: $scratch" >&2; exit 1 ;;
esac

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends nodejs npm
fi

mkdir -p "$scratch"
installed="$(node -e "try{console.log(require('$scratch/node_modules/binpackingjs/package.json').version)}catch(e){}" 2>/dev/null || true)"
if [ "$installed" != "$version" ]; then
  [ -f "$scratch/package.json" ] || echo '{"private": true}' > "$scratch/package.json"
  npm install --prefix "$scratch" --no-audit --no-fund --save-exact "binpackingjs@$version"
fi

cmake --build "$build" -j 3 --target voxel_packer
"$build/voxel_packer" --write-boxes "$scratch/lists"
node "$root/scripts/binpacking-reference.mjs" "$scratch" "$scratch/lists/boxes.json" "$scratch/lists/reference.json"
"$build/voxel_packer" --reference "$scratch/lists/reference.json" "${@:2}"
