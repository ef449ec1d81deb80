#!/usr/bin/env bash
# One entry point for building, running and testing flatfour on Debian 12.
#   ./build.sh run     install what is missing, build, start the viewer
#   ./build.sh test    install what is missing, build, run every test
# Both install missing Debian packages with apt-get (as root, or via sudo).
set -euo pipefail
cd "$(dirname "$0")"

source .ci/packages.sh

configure_and_build() {  # build-dir [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$(nproc)"
}

case "${1:-}" in
run)
    install_missing "${RUN_PACKAGES[@]}"
    configure_and_build build -DFLATFOUR_TESTS=OFF
    exec build/flatfour
    ;;
test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # Two stages. First the unit tests and one end-to-end run again with the
    # program under AddressSanitizer and UndefinedBehaviorSanitizer; then the
    # whole plain suite, which runs whatever the first stage gave, so that
    # every result shows. The command fails if either stage failed, and its
    # output ends with the plain suite's summary.
    sanitized=0
    configure_and_build build-sanitize -DFLATFOUR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug &&
        (cd build-sanitize && ctest --output-on-failure --no-tests=error -j "$(nproc)" -L sanitize) ||
        sanitized=$?
    if [ "$sanitized" -ne 0 ]; then
        echo "*** The sanitizer stage FAILED (status $sanitized; see above). The plain suite runs now."
    else
        echo "*** The sanitizer stage passed. The plain suite runs now."
    fi
    plain=0
    configure_and_build build -DFLATFOUR_TESTS=ON &&
        (cd build && ctest --output-on-failure --no-tests=error -j "$(nproc)") || plain=$?
    exit $((sanitized != 0 || plain != 0))
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
