# Installs what the build needs and this machine lacks (Debian packages).
# Sourced by ./play and ./test.

tav_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libgtest-dev
              libpng-dev zlib1g-dev console-data xvfb xdotool xauth)
# What ./test adds: clang with libFuzzer and its sanitizers, for fuzz/run.
tav_fuzz_packages=(clang libclang-rt-14-dev)

tav_install_missing() {
    local missing=()
    for p in "${tav_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
