# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what this machine lacks (Debian packages). Sourced by ./play,
# which needs only what building and playing takes, and by ./test, which
# adds the test-only packages.

# Building and playing: the compiler and build tools, SDL2, libpng and
# zlib for the content tools, the console fonts that sys_font is made from.
tav_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev
              zlib1g-dev console-data)
# The Debian package (./play package): dpkg-buildflags for Debian's build
# flags, dpkg-shlibdeps for the dependencies, and file, which it calls.
tav_package_packages=(dpkg-dev file)
# The tests only: GoogleTest, and a virtual X display with a pointer and
# keyboard driver for the tests that run the real game (xwininfo finds its
# boxes); the validators of the desktop entry and the metainfo, groff for
# the man pages, what the package takes, and lintian to check it.
tav_test_packages=(libgtest-dev xvfb xdotool xauth x11-utils
                   desktop-file-utils appstream groff-base
                   "${tav_package_packages[@]}" lintian)
# What ./test adds as well: clang with libFuzzer and its sanitizers, for
# fuzz/run, and zip and unzip for the seed corpora of the OSS-Fuzz build.
tav_fuzz_packages=(clang libclang-rt-14-dev zip unzip)
# The Windows build (./play windows): the MinGW-w64 cross compiler, and
# dpkg-source, which unpacks the source packages of SDL2, zlib and libpng.
tav_windows_packages=(g++-mingw-w64-x86-64-posix dpkg-dev)

# tav_install_missing [PACKAGE]...: tav_packages and the packages given.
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

# Optional: Debian's emscripten builds the web page, and with --browser a
# headless Chromium for its test. A failed install only leaves a note, and
# ./test then skips the browser test.
tav_has_chromium() {
    command -v chromium-headless-shell >/dev/null || command -v chromium >/dev/null
}

tav_install_web() {
    tav_install_missing emscripten || true
    if [ "${1:-}" = "--browser" ] && ! tav_has_chromium; then
        tav_install_missing chromium-headless-shell || tav_install_missing chromium || true
    fi
    command -v emcmake >/dev/null ||
        echo "note: emscripten is missing: the web page is neither built nor tested"
    if [ "${1:-}" = "--browser" ] && ! tav_has_chromium; then
        echo "note: Chromium is missing: the web page is not tested"
    fi
    return 0
}

# Optional in ./test: the cross compiler and Wine, for the Windows tests. A
# failed install only leaves a note, and ./test then skips them.
tav_install_windows() {
    tav_install_missing "${tav_windows_packages[@]}" wine wine64 || true
    command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null ||
        echo "note: the cross compiler or Wine is missing: the Windows build is not tested"
    return 0
}
