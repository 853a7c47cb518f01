#!/usr/bin/env bash
# Starts the content server on a free loopback port with the sample content
# of the build, then opens the player against it. The server stops with the player.
set -euo pipefail
build=${1:-build}
data=${VORDI_DATA_DIR:-$HOME/.local/share/vordi-showroom}
content="$build/content/sample"
mkdir -p "$data"

if [ ! -d "$content" ]; then
  echo "run: no sample content in $content (build first)" >&2
  exit 1
fi

log=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$log"' EXIT
"$build/vordi-content-server" --root "$content" --port 0 --request-log "$log/requests.log" > "$log/server.out" 2>&1 &
server=$!

address=""
for _ in $(seq 1 100); do
  address=$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$log/server.out")
  [ -n "$address" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$log/server.out" >&2
    echo "run: the content server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "run: the content server did not say where it listens" >&2
  exit 1
fi

echo "run: content server on http://$address"
"$build/vordi-showroom" --data-dir "$data" --server "http://$address" "${@:2}"
