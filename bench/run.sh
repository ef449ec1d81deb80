#!/usr/bin/env bash
# Builds flatfour and its benchmarks in release mode (into build-bench) and
# prints one table of figures: each a median over repeated runs, with its min
# and max. The window figures are taken on a private Xvfb with icewm, which
# bench_window starts and stops itself.
#   bench/run.sh            RUNS=N bench/run.sh   (window runs; default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-11}

source .ci/packages.sh
install_missing "${RUN_PACKAGES[@]}" libgtest-dev xvfb xauth icewm xdotool x11-utils feh

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target flatfour bench_pause bench_decode bench_tick bench_window \
    bench_floor_viewer >/dev/null

echo "flatfour benchmarks: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-46s %12s %12s %12s  %-6s %s\n' figure median min max unit "comparison, target"
build-bench/bench/bench_window first-frame build-bench/flatfour frame_set/frame01.jpg "$RUNS" \
    build-bench/bench/bench_floor_viewer
build-bench/bench/bench_decode
build-bench/bench/bench_window running build-bench/flatfour frame_set/frame01.jpg "$(( (RUNS + 1) / 2 ))"
build-bench/bench/bench_tick
build-bench/bench/bench_pause
