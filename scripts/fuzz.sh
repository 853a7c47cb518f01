#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, several at once.
#
#   scripts/fuzz.sh BUILD_FUZZ SAMPLE_DIR
#
# FUZZ_SECONDS (30) is each target's time, FUZZ_JOBS (half the cores) how
# many run at once, FUZZ_TARGETS (all) a blank-separated choice of targets.
# One input over 2 s, an allocation or a resident size over 512 MB, a crash
# or a sanitizer report fails the run: the script then prints the
# reproducer's path and the end of the target's log, and exits 1.
#
# Seeds are gathered at each run from the sample content (SAMPLE_DIR, made
# by the normal build), the test fixtures and fuzz/seeds; what a target
# finds on top of them stays in BUILD_FUZZ/fuzz-corpus/<target> for the
# next run.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_FUZZ SAMPLE_DIR" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
sample="$2"
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
all_targets="translations dictionary colors catalogue offer proxy-reply bundle-zip bundle-scrambled gltf component-data
             image video-clip prefs luggage deeplink script sync sync-facade relay-frame portal app-config portal-config-zip headset-reply control-centre-frame portal-arguments author-job landmark-file screen-settings"
targets="${FUZZ_TARGETS:-$all_targets}"
out="$build/fuzz-out"
fixtures="$root/tests/fixtures"
seeds_dir="$root/fuzz/seeds"
json_dict="$root/fuzz/dict/json.dict"
zip_dict="$root/fuzz/dict/zip.dict"

# Seed files of a target (globs that match nothing are dropped).
seeds_of() {
  shopt -s nullglob globstar
  local files=()
  case "$1" in
    translations) files=("$sample"/translations*.json "$fixtures"/**/translations*.json) ;;
    dictionary | colors) files=("$sample"/colors*.json "$fixtures"/**/colors*.json) ;;
    catalogue) files=("$sample"/countries*.json "$fixtures"/**/countries*.json "$fixtures"/catalogue/*.json) ;;
    # Texture bundles are plain zip archives; the car bundles are scrambled.
    bundle-zip) files=("$sample"/bundlesv8/**/*_textures) ;;
    bundle-scrambled) files=("$sample"/bundlesv8/Android/cars/Vordi_*) ;;
    gltf) files=("$sample"/models/*.glb) ;;
    # The shipped default configuration folder, packed by the content tools.
    portal-config-zip) files=("$build"/content/portal/*.zip) ;;
    image) files=("$sample"/images/**/*.png "$sample"/images/**/*.jpg) ;;
    video-clip) files=("$sample"/videos/*.mp4) ;;
    # The facade takes the same messages as the decoder.
    sync-facade) files=("$seeds_dir"/sync/*) ;;
    landmark-file) files=("$fixtures"/pose/*.jsonl) ;;
    *) ;;
  esac
  files+=("$seeds_dir/$1"/*)
  for f in "${files[@]}"; do
    # The car bundles' texture archives share the folder: keep them out of the scrambled seeds.
    if [ "$1" = bundle-scrambled ] && [[ "$f" == *_textures ]]; then
      continue
    fi
    [ -f "$f" ] && printf '%s\n' "$f"
  done
  shopt -u nullglob globstar
}

dict_of() {
  case "$1" in
    translations | dictionary | colors | catalogue | offer | proxy-reply | gltf | component-data | prefs | luggage | headset-reply | landmark-file) echo "$json_dict" ;;
    bundle-zip | portal-config-zip) echo "$zip_dict" ;;
    *) ;;
  esac
}

run_target() {
  local t="$1"
  local bin="$build/fuzz/fuzz-$t"
  local corpus="$build/fuzz-corpus/$t"
  local seeds="$out/seeds/$t"
  local log="$out/$t.log"
  local rc
  rm -rf "$seeds" "$out/$t"-*
  mkdir -p "$corpus" "$seeds"
  local i=0
  while IFS= read -r f; do
    i=$((i + 1))
    cp "$f" "$seeds/$i-$(basename "$f")"
  done < <(seeds_of "$t")
  local args=(-max_total_time="$seconds" -timeout=2 -rss_limit_mb=512 -malloc_limit_mb=512
              -print_final_stats=1 -artifact_prefix="$out/$t-")
  local dict
  dict="$(dict_of "$t")"
  if [ -n "$dict" ]; then
    args+=(-dict="$dict")
  fi
  # Leaks are reported by the fuzzer itself; a sanitizer report ends the run as a crash.
  # A small quarantine keeps freed pictures and models from counting towards the RSS limit.
  ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$bin" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1 && rc=0 || rc=$?
  echo "$rc" >"$out/$t.rc"
}

for t in $targets; do
  if [ ! -x "$build/fuzz/fuzz-$t" ]; then
    echo "fuzz: no target fuzz-$t in $build (build the vordi-fuzz target first)" >&2
    exit 2
  fi
done
mkdir -p "$out"

echo "fuzz: $(echo $targets | wc -w) targets, ${seconds} s each, ${jobs} at a time; logs in $out"
for t in $targets; do
  rm -f "$out/$t.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_target "$t" &
done
wait

failed=0
for t in $targets; do
  log="$out/$t.log"
  if [ "$(cat "$out/$t.rc" 2>/dev/null)" = 0 ]; then
    # The last status line: runs, coverage, features, executions per second.
    echo "fuzz: $t ok: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
    continue
  fi
  failed=1
  echo "fuzz: $t FAILED (log $log)"
  reproducer="$(grep -oE '(Test unit written to|written to) [^ ]+' "$log" | tail -n 1 | awk '{print $NF}')"
  echo "fuzz: $t reproducer: ${reproducer:-none written}"
  echo "----- $t: end of log -----"
  tail -n 40 "$log"
  echo "-----"
done
exit "$failed"
