#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the player need.
# Idempotent: packages already present are skipped, so a warm machine pays
# only for one dpkg query.
set -euo pipefail

packages=(
  # build and tests
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  # core libraries
  nlohmann-json3-dev libglm-dev libpugixml-dev libzip-dev zlib1g-dev libinih-dev
  libstb-dev libicu-dev libtinygltf-dev
  # network
  libcurl4-openssl-dev ca-certificates libcpp-httplib-dev libenet-dev
  # the content server's headset registry
  libsqlite3-dev
  # window, input, audio, rendering (headless through EGL and llvmpipe)
  libsdl2-dev libegl-dev libgl-dev libgles-dev libegl1-mesa-dev libgl1-mesa-dri
  # text
  libfreetype-dev libharfbuzz-dev fonts-noto-core fonts-dejavu-core
  # physics and media
  libbullet-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libvorbis-dev
  # a plain web server that the end-to-end tests serve the sample content from
  nginx
  # fuzzing: clang with libFuzzer's runtime (only recommended by clang, so named)
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
