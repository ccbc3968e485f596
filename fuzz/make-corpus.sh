#!/usr/bin/env bash
# Builds the seed corpus of every fuzz target from the project's own files:
#   fuzz/make-corpus.sh [OUT]      (OUT defaults to build/fuzz/corpus)
# OUT/scene         scene files and templates (content/, tests/data/, tests/data/hostile/)
# OUT/input_script  input scripts (content/scripts/, tests/data/)
# OUT/set           --set assignments (fuzz/corpus/set/, the hostile manifest's)
# OUT/prefs         preference files (fuzz/corpus/prefs/)
# The fuzzer adds what it finds to these folders; run this again to start afresh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/fuzz/corpus}
mkdir -p "$out/scene" "$out/input_script" "$out/set" "$out/prefs"

copy() {  # copy DEST FILES...: each under a name made from its path, so none overwrites another
  local dest=$1
  shift
  for f in "$@"; do
    [[ -f "$f" ]] || continue
    local rel=${f#"$root"/}
    cp "$f" "$dest/${rel//\//_}"
  done
}

shopt -s nullglob
copy "$out/scene" "$root"/content/scenes/*.json "$root"/content/templates/*.json \
  "$root"/tests/data/render/scenes/*.json "$root"/tests/data/hostile/*.scene.json
copy "$out/input_script" "$root"/content/scripts/*.json "$root"/tests/data/input/*.json \
  "$root"/tests/data/arsenal/*.json "$root"/tests/data/hostile/*.input.json
copy "$out/set" "$root"/fuzz/corpus/set/*
copy "$out/prefs" "$root"/fuzz/corpus/prefs/*
# The hostile manifest's --set values, one seed each ('#' applies it to the Garden).
if [[ -f "$root/tests/data/hostile/manifest.tsv" ]]; then
  n=0
  while IFS=$'\t' read -r _ args _; do
    [[ "$args" == *"--set '"* ]] || continue
    value=${args#*--set \'}
    value=${value%%\'*}
    n=$((n + 1))
    printf '#%s' "$value" > "$out/set/hostile_$n.txt"
  done < <(grep -v '^#' "$root/tests/data/hostile/manifest.tsv")
fi
echo "fuzz corpus in $out: $(ls "$out/scene" | wc -l) scenes, $(ls "$out/input_script" | wc -l) scripts, $(ls "$out/set" | wc -l) assignments, $(ls "$out/prefs" | wc -l) preference files"
