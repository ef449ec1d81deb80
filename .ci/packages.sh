# Debian packages the project needs, and the one way it installs them.
# Sourced by build.sh and bench/run.sh.

RUN_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libturbojpeg0-dev
              libjpeg62-turbo-dev libx11-dev)
TEST_PACKAGES=(libgtest-dev xvfb xauth icewm openbox twm xdotool x11-utils povray
               povray-includes libxext-dev)

# Installs those of the named packages that are missing, with apt-get (as
# root, or via sudo).
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
