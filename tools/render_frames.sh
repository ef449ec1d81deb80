#!/usr/bin/env bash
# Renders the 24 stereo frames from tools/scene/engine.pov and stores them as
# frame_set/frame01.jpg ... frame24.jpg.
#
#   tools/render_frames.sh            render with the committed camera layout
#   tools/render_frames.sh --layout   first fit the layout again (frame_layout)
#
# Needs povray and povray-includes besides the normal build tools.  The same
# sources give the same pixels on every run: each view renders on a fixed
# number of threads (antialiasing can differ by one step between thread
# counts), and the scene has no random parts that are not seeded.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD
build=${BUILD_DIR:-$root/build-frames}
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target frame_layout frame_compose >/dev/null

if [ "${1:-}" = "--layout" ]; then
    "$build/tools/frame_layout" "$root/tools/scene/layout.inc"
fi

# POV-Ray warns about a missing user configuration; give it an empty one.
mkdir -p "$work/home/.povray/3.7"
: >"$work/home/.povray/3.7/povray.conf"

render_view() {  # frame eye(1 right, -1 left) output
    HOME="$work/home" povray -D -GA +L"$root/tools/scene" +I"$root/tools/scene/engine.pov" \
        +O"$3" +FP +W512 +H768 +A0.3 +AM2 +R2 +WT2 \
        Declare=FRAME="$1" Declare=EYE="$2" 2>"$3.log" ||
        { echo "povray failed for frame $1 eye $2:" >&2; tail -c 2000 "$3.log" >&2; return 1; }
}
export -f render_view
export work root

start=$(date +%s)
for f in $(seq 1 24); do
    printf '%s 1 %s/r%02d.ppm\n%s -1 %s/l%02d.ppm\n' "$f" "$work" "$f" "$f" "$work" "$f"
done | xargs -P "$jobs" -n 3 bash -c 'render_view "$@"' _

for f in $(seq 1 24); do
    n=$(printf '%02d' "$f")
    "$build/tools/frame_compose" "$work/r$n.ppm" "$work/l$n.ppm" "$root/frame_set/frame$n.jpg"
done
echo "rendered 24 frames in $(( $(date +%s) - start )) s"
ls -l "$root"/frame_set/frame*.jpg | awk '{ total += $5 } END { print total " bytes in all" }'
