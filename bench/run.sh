#!/usr/bin/env bash
# Builds flatfour and its benchmarks in release mode (into build-bench) and
# prints one table of figures: each a median over repeated runs, with its min
# and max. The window figures are taken under a private Xvfb with icewm.
#   bench/run.sh            RUNS=N bench/run.sh   (window runs; default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-11}

source .ci/packages.sh
install_missing "${RUN_PACKAGES[@]}" libgtest-dev xvfb xauth icewm xdotool x11-utils feh

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target flatfour bench_pause bench_decode bench_tick bench_window >/dev/null

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own, with a window manager that places and focuses windows
# as a desktop would.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$scratch/display")"
mkdir -p "$scratch/icewm"
echo "ShowTaskBar=0" >"$scratch/icewm/preferences"
ICEWM_PRIVCFG="$scratch/icewm" icewm >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

echo "flatfour benchmarks: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-46s %12s %12s %12s  %-6s %s\n' figure median min max unit "comparison, target"
build-bench/bench/bench_window first-frame build-bench/flatfour frame_set/frame01.jpg "$RUNS"
build-bench/bench/bench_decode
build-bench/bench/bench_window running build-bench/flatfour frame_set/frame01.jpg "$(( (RUNS + 1) / 2 ))" "$xvfb_pid"
build-bench/bench/bench_tick
build-bench/bench/bench_pause
