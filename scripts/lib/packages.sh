# Sourced by the scripts: ensure_packages NAME... installs whichever of the
# named Debian packages are missing, through sudo when not root. Off Debian it
# stops with one line saying what to install. Every apt-get call goes through
# apt_get_waiting, which waits for a package lock another install holds.

packages_demo=(cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsndfile1-dev libsoxr-dev libpng-dev libgif-dev libfreetype-dev libharfbuzz-dev libimgui-dev libpugixml-dev libzstd-dev libgl1 libglx-mesa0 libgl1-mesa-dri)
packages_test=("${packages_demo[@]}" libgtest-dev zlib1g-dev libjpeg-dev xvfb libx11-dev libxtst-dev x11-xkb-utils xdotool clang
    libclang-rt-dev libbenchmark-dev libpixman-1-dev libsdl2-gfx-dev git
    xfonts-base pcf2bdf fonts-dejavu-core fonts-liberation ffmpeg libsamplerate0-dev python3 python3-pil nodejs)
# scripts/web: emscripten and node build the pages (the libraries from Debian's
# source packages, unpacked by dpkg-source), Debian's Chromium and
# python3-websocket test them, GoogleTest's sources build the wasm tests.
packages_web=(cmake make emscripten nodejs dpkg-dev xz-utils bzip2 chromium python3 python3-websocket googletest gzip)
# scripts/windows: mingw-w64 (posix threads) builds the .exe files and their
# libraries from Debian's source packages, Wine in Xvfb runs them, zip packs
# them; GoogleTest's sources build the tests.
packages_windows=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
    binutils-mingw-w64-x86-64 wine wine64 xvfb dpkg-dev xz-utils bzip2 googletest zip)
packages_check=("${packages_test[@]}" valgrind cppcheck clang-tidy clang-format "${packages_web[@]}"
    "${packages_windows[@]}")
# scripts/bench: the report's chart, OpenCV as the flood fill's peer and
# SDL2_ttf as the fonts' (the benchmarks build without either, leaving that
# case out).
packages_bench=("${packages_test[@]}" python3 gnuplot-nox libopencv-dev libsdl2-ttf-dev)
# scripts/compare: python3 and PIL read the pictures.
packages_compare=(python3 python3-pil)
# scripts/pictures: ImageMagick and gifsicle make the animated picture.
packages_pictures=("${packages_test[@]}" imagemagick gifsicle)

# apt_get_waiting [COMMAND...] -- ARG...: runs COMMAND... apt-get ARG... (the
# command before "--" is sudo, or nothing); while apt-get fails because
# another process holds one of its locks (an install in another terminal, an
# automatic upgrade), tries again every few seconds, for BC_LOCK_WAIT seconds
# (default 600), saying once what it waits for. At the deadline it ends with
# status 1 and one line: apt's own, which names the lock and the process
# that holds it. apt-get's other messages and its status are passed on.
apt_get_waiting() {
    local prefix=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do prefix+=("$1"); shift; done
    shift
    local wait=${BC_LOCK_WAIT:-600} start=$SECONDS errors status held waited=false
    [[ $wait =~ ^[0-9]{1,6}$ ]] || { echo "BC_LOCK_WAIT must be a number of seconds, not '$wait'" >&2; exit 2; }
    errors=$(mktemp)
    while :; do
        "${prefix[@]}" apt-get "$@" 2>"$errors"
        status=$?
        # apt: "Could not get lock /var/lib/dpkg/lock-frontend. It is held by
        # process 1234 (apt-get)"; the line after it, "Unable to acquire ...",
        # says the same again.
        held=$(grep -m 1 -e 'Could not get lock' -e 'Unable to lock' "$errors")
        if [ $status -eq 0 ] || [ -z "$held" ]; then
            cat "$errors" >&2
            rm -f "$errors"
            return $status
        fi
        held=${held#E: }
        if [ $((SECONDS - start)) -ge "$wait" ]; then
            rm -f "$errors"
            echo "Gave up after ${wait} s waiting for the package lock: $held" >&2
            exit 1
        fi
        if ! $waited; then
            echo "Waiting up to ${wait} s for the package lock: $held" >&2
            waited=true
        fi
        sleep 2
    done
}

ensure_packages() {
    local missing=() package
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        echo "Not a Debian system: install CMake 3.21+, a C++17 compiler, SDL2, SDL2_image, SDL2_mixer, libsndfile, libsoxr, libpng, giflib, FreeType and HarfBuzz (development files), zlib and libjpeg (development files, for the tests), GoogleTest, Google Benchmark, pixman, SDL2_gfx, Xvfb, the X11 and XTest headers, xdotool, the X11 'fixed' fonts, pcf2bdf, DejaVu and Liberation fonts, then run this again (Debian names: $*)." >&2
        exit 1
    fi
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing Debian packages and no sudo: as root, run apt-get install ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing Debian packages: ${missing[*]}"
    apt_get_waiting "${sudo[@]}" -- update -qq || exit 1
    DEBIAN_FRONTEND=noninteractive apt_get_waiting "${sudo[@]}" -- install -y -qq --no-install-recommends \
        "${missing[@]}"
}
