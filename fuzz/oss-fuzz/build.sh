#!/bin/bash -eu
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets as OSS-Fuzz and ClusterFuzzLite build them: with
# their compiler and flags ($CXX, $CFLAGS, $CXXFLAGS), their engine
# ($LIB_FUZZING_ENGINE), the sources in $SRC/tav, and everything they run
# in $OUT: each fuzz_TARGET, its TARGET's seed corpus as
# fuzz_TARGET_seed_corpus.zip (the hand-made inputs of fuzz/corpus and the
# seeds cut from the built content) and its dictionary as fuzz_TARGET.dict.
# Nothing else of the environment is read.
#
# The game's own content (nur.rhf, output.vrk) is built on the way by the
# project's tools, compiled with the same flags.

src=$SRC/tav
build=$SRC/tav-build

# Build type None: the service's flags alone, none of a build type's.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DTAV_FUZZ=ON -DTAV_FUZZ_ENGINE="$LIB_FUZZING_ENGINE" \
    -DTAV_SDL=OFF -DTAV_TESTS=OFF
cmake --build "$build"

seeds=$build/seeds
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$build/game/nur.rhf" "$seeds" "$build/game/output.vrk" \
    "$src/docs/demo-input.txt"
cp "$build/game/output.vrk" "$seeds/vrk/"
cp "$build/game/output.vrk" "$seeds/tool_vrk/"
mkdir -p "$seeds/text"
seed_text() { { printf '%s' "$1"; cat "$2"; } > "$seeds/text/$(basename "$2").$1"; }
seed_text L "$src/content/level.txt"
seed_text M "$src/content/music.txt"
# Each block of the score alone too: the whole renders every instrument,
# which makes each of its mutations slow.
awk -v out="$seeds/text" 'BEGIN { RS = "" } { f = out "/music.block" NR ".M"; printf "M%s\n", $0 > f; close(f) }' "$src/content/music.txt"
for f in "$src"/content/sounds/*.txt; do seed_text S "$f"; done
seed_text F "$src/content/manifest.txt"
seed_text P "$src/content/palette.txt"
seed_text I "$src/docs/demo-input.txt"

for exe in "$build"/fuzz/fuzz_*; do
    t=${exe##*/fuzz_}
    [ "$t" = seeds ] && continue
    cp "$exe" "$OUT/fuzz_$t"
    corpus=$build/corpus-$t
    rm -rf "$corpus"
    mkdir -p "$corpus"
    for d in "$src/fuzz/corpus/$t" "$seeds/$t"; do
        [ -d "$d" ] && find "$d" -type f -exec cp {} "$corpus/" \;
    done
    rm -f "$OUT/fuzz_${t}_seed_corpus.zip"
    (cd "$corpus" && zip -q -j "$OUT/fuzz_${t}_seed_corpus.zip" ./*)
    [ -f "$src/fuzz/dict/$t.dict" ] && cp "$src/fuzz/dict/$t.dict" "$OUT/fuzz_$t.dict"
    # Inputs as large as the game's files.
    case $t in
        rhf|startup|vrk|tool_rhf|tool_vrk) max_len=1048576 ;;
        palette) max_len=4096 ;;
        text) max_len=131072 ;;
        *) max_len=65536 ;;
    esac
    printf '[libfuzzer]\nmax_len = %s\n' "$max_len" > "$OUT/fuzz_$t.options"
done
