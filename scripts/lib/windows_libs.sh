# Sourced by scripts/windows: build_windows_libs ROOT builds the Windows
# libraries (SDL2, SDL2_image on libpng and libjpeg-turbo, SDL2_mixer for
# WAVE, zlib, libpng, giflib, libwebp, FreeType, HarfBuzz, libsoxr, pugixml,
# libogg, libvorbis and libFLAC; then the sound files' decoder as the desktop's:
# libsndfile over them and opus, mpg123 and LAME), all
# static, from Debian's source packages with Debian's mingw-w64 into
# ROOT/prefix, once. Each of the two stages has a stamp (ROOT/prefix/built,
# ROOT/prefix/built-sound) naming the compiler, its packages and its own
# recipe (its functions' text), and a call does only the stages whose stamp
# differs: a change to the second, or a stage added after it, builds only
# what is new. The sources come as the browser's do (web_libs.sh's private
# deb-src list, the system's apt configuration left as it is). GoogleTest
# for the tests comes from Debian's own sources (/usr/src/googletest,
# package googletest), built into the same prefix.

source "$(dirname "${BASH_SOURCE[0]}")/web_libs.sh"

windows_lib_sources=(libsdl2 libsdl2-image libsdl2-mixer zlib libpng1.6 giflib libjpeg-turbo libwebp
    libogg libvorbis flac freetype harfbuzz libsoxr pugixml)
windows_lib_sound_sources=(opus mpg123 lame libsndfile)
windows_lib_jobs=$jobs  # set_jobs (scripts/lib/jobs.sh) ran first
windows_triplet=x86_64-w64-mingw32

# Compiles the named C files of SRC into PREFIX/lib/LIB.a, with the
# compiler options after "--" (if any) before the file names.
windows_lib_archive() {
    local src=$1 prefix=$2 lib=$3
    shift 3
    local flags=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do flags+=("$1"); shift; done
    shift
    mkdir -p "$src/windows-objects" "$prefix/lib"
    printf '%s\n' "$@" | (cd "$src" && xargs -P "$windows_lib_jobs" -I{} \
        "$windows_triplet-gcc-posix" -O2 "${flags[@]}" -I. -I"$prefix/include" -c {} \
        -o windows-objects/{}.o) || return 1
    rm -f "$prefix/lib/$lib.a"
    (cd "$src/windows-objects" && "$windows_triplet-ar" rcs "$prefix/lib/$lib.a" "${@/%/.o}")
}

# windows_lib_cmake ROOT NAME SRC CMAKE-ARGS...: configures, builds and
# installs one CMake project into ROOT/prefix, its output in ROOT/NAME-*.log
# (the last lines shown when a stage fails).
windows_lib_cmake() {
    local root=$1 name=$2 src=$3
    shift 3
    local prefix=$root/prefix
    cmake -S "$src" -B "$src/windows-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$root/$name-configure.log" 2>&1 ||
        { tail -n 30 "$root/$name-configure.log" >&2; return 1; }
    cmake --build "$src/windows-build" -j "$windows_lib_jobs" >"$root/$name-build.log" 2>&1 ||
        { tail -n 30 "$root/$name-build.log" >&2; return 1; }
    cmake --install "$src/windows-build" >"$root/$name-install.log" 2>&1 ||
        { tail -n 30 "$root/$name-install.log" >&2; return 1; }
}

# A static-only SDL2_image or SDL2_mixer names its target NAME::NAME-static;
# NAME::NAME as well, as SDL2's own package does and the toolkit links.
windows_lib_plain_target() {
    local name=$1 config=$2
    cat >>"$config" <<EOF

# Added by scripts/lib/windows_libs.sh: the plain name for the static library.
if(TARGET $name::$name-static AND NOT TARGET $name::$name)
  add_library($name::$name INTERFACE IMPORTED)
  set_target_properties($name::$name PROPERTIES INTERFACE_LINK_LIBRARIES "$name::$name-static")
endif()
EOF
}

# The recipe of the named functions and the toolchain, for a stamp.
windows_lib_recipe() {
    { declare -f "$@"; cat "$windows_toolchain"; } | sha256sum | cut -c 1-16
}

# windows_lib_fetch_these ROOT PACKAGE...: web_lib_fetch of these packages
# (it fetches those of web_lib_sources: ours, for this call).
windows_lib_fetch_these() {
    local root=$1
    shift
    local web_sources=("${web_lib_sources[@]}") status=0
    web_lib_sources=("$@")
    web_lib_fetch "$root" || status=1
    web_lib_sources=("${web_sources[@]}")
    return $status
}

build_windows_libs() {
    local root=$1
    local prefix=$root/prefix
    windows_toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/cmake/mingw-w64-x86_64.cmake
    local compiler start=$SECONDS
    compiler=$($windows_triplet-gcc-posix --version 2>/dev/null | head -n 1)
    local stamp="$compiler; ${windows_lib_sources[*]}; googletest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null); recipe $(windows_lib_recipe windows_lib_base windows_lib_archive windows_lib_cmake windows_lib_plain_target)"
    local sound="$compiler; ${windows_lib_sound_sources[*]}; recipe $(windows_lib_recipe windows_lib_sound windows_lib_cmake)"
    if [ -f "$prefix/built" ] && [ "$(cat "$prefix/built")" = "$stamp" ] &&
        [ -f "$prefix/built-sound" ] && [ "$(cat "$prefix/built-sound")" = "$sound" ]; then
        return 0
    fi
    if [ ! -f "$prefix/built" ] || [ "$(cat "$prefix/built")" != "$stamp" ]; then
        rm -rf "$root"
        mkdir -p "$prefix/include" "$prefix/lib"
        windows_lib_fetch_these "$root" "${windows_lib_sources[@]}" || return 1
        windows_lib_base "$root" || return 1
        printf '%s\n' "$stamp" >"$prefix/built"
    fi
    if [ ! -f "$prefix/built-sound" ] || [ "$(cat "$prefix/built-sound")" != "$sound" ]; then
        windows_lib_fetch_these "$root" "${windows_lib_sound_sources[@]}" || return 1
        windows_lib_sound "$root" || return 1
        printf '%s\n' "$sound" >"$prefix/built-sound"
    fi
    echo "Built the Windows libraries into $prefix in $((SECONDS - start)) s"
}

# The first stage: everything but the sound files' decoders.
windows_lib_base() {
    local root=$1
    local prefix=$root/prefix

    local zlib png gif jpeg webp ogg vorbis flac sdl image mixer freetype harfbuzz soxr pugixml
    zlib=$(web_lib_dir "$root" zlib) && png=$(web_lib_dir "$root" libpng1.6) &&
        gif=$(web_lib_dir "$root" giflib) && jpeg=$(web_lib_dir "$root" libjpeg-turbo) &&
        webp=$(web_lib_dir "$root" libwebp) && ogg=$(web_lib_dir "$root" libogg) &&
        vorbis=$(web_lib_dir "$root" libvorbis) && flac=$(web_lib_dir "$root" flac) &&
        sdl=$(web_lib_dir "$root" libsdl2) &&
        image=$(web_lib_dir "$root" libsdl2-image) && mixer=$(web_lib_dir "$root" libsdl2-mixer) &&
        freetype=$(web_lib_dir "$root" freetype) && harfbuzz=$(web_lib_dir "$root" harfbuzz) &&
        soxr=$(web_lib_dir "$root" libsoxr) && pugixml=$(web_lib_dir "$root" pugixml) || return 1

    echo "Building zlib, libpng and giflib for Windows"
    windows_lib_archive "$zlib" "$prefix" libz -DHAVE_STDARG_H -- adler32.c compress.c crc32.c deflate.c \
        gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c \
        zutil.c || return 1
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
    cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
    windows_lib_archive "$png" "$prefix" libpng -- png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c \
        pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c ||
        return 1
    cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"
    # FindPNG and FreeType look for libpng16 too; libpng's own name for it.
    cp "$prefix/lib/libpng.a" "$prefix/lib/libpng16.a"
    windows_lib_archive "$gif" "$prefix" libgif -- dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c \
        gif_hash.c openbsd-reallocarray.c quantize.c || return 1
    cp "$gif/gif_lib.h" "$prefix/include/"

    # The plain C code paths (no nasm): the same decoded pixels as the SIMD ones.
    echo "Building libjpeg-turbo and libwebp for Windows"
    windows_lib_cmake "$root" libjpeg-turbo "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF || return 1
    windows_lib_cmake "$root" libwebp "$webp" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
        -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
        -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
        -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF -DCMAKE_INSTALL_LIBDIR=lib || return 1

    echo "Building SDL2 for Windows"
    windows_lib_cmake "$root" sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF || return 1

    echo "Building SDL2_image for Windows (libpng and libjpeg-turbo for PNG and JPEG)"
    windows_lib_cmake "$root" sdl2-image "$image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" || return 1
    windows_lib_plain_target SDL2_image "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"

    # libogg, libvorbis and libFLAC, for libsndfile (the second stage).
    echo "Building libogg, libvorbis and FLAC for Windows"
    windows_lib_cmake "$root" libogg "$ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF || return 1
    windows_lib_cmake "$root" libvorbis "$vorbis" -DBUILD_TESTING=OFF || return 1
    windows_lib_cmake "$root" flac "$flac" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
        -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF || return 1

    # WAVE alone, as the browser's: the toolkit decodes every sound file
    # itself (libsndfile, the second stage) and streams a music to the mixer
    # as a WAV, so that the mixer's own decoders would be dead weight in every
    # program; nothing loaded at run time.
    echo "Building SDL2_mixer for Windows (WAVE)"
    windows_lib_cmake "$root" sdl2-mixer "$mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF \
        -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MOD=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" || return 1
    windows_lib_plain_target SDL2_mixer "$prefix/lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake"

    # Fonts: FreeType (zlib and libpng; no bzip2, brotli or HarfBuzz of its
    # own), then HarfBuzz on it.
    echo "Building FreeType and HarfBuzz for Windows"
    windows_lib_cmake "$root" freetype "$freetype" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON || return 1
    windows_lib_cmake "$root" harfbuzz "$harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
        -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF || return 1

    echo "Building libsoxr for Windows"
    windows_lib_cmake "$root" libsoxr "$soxr" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
        -DWITH_LSR_BINDINGS=OFF || return 1

    # Tile maps' XML (bc_tile_map).
    echo "Building pugixml for Windows"
    windows_lib_cmake "$root" pugixml "$pugixml" -DPUGIXML_BUILD_TESTS=OFF || return 1

    echo "Building GoogleTest for Windows"
    rm -rf "$root/googletest" && cp -r /usr/src/googletest "$root/googletest" || return 1
    windows_lib_cmake "$root" googletest "$root/googletest" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON \
        -Dgtest_disable_pthreads=OFF || return 1

}

# The second: libsndfile over libogg, libvorbis, FLAC (the first stage's),
# opus, mpg123 and LAME, as the browser's and the desktop's, so that Sound
# and Music decode as they do there (libsoxr resamples).
windows_lib_sound() {
    local root=$1
    local prefix=$root/prefix
    local opus mpg123 lame sndfile
    opus=$(web_lib_dir "$root" opus) && mpg123=$(web_lib_dir "$root" mpg123) &&
        lame=$(web_lib_dir "$root" lame) && sndfile=$(web_lib_dir "$root" libsndfile) || return 1
    echo "Building opus, mpg123, LAME and libsndfile for Windows"
    # Opus 1.3.1's tarball lacks this file, which only picks a default build type.
    [ -f "$opus/opus_buildtype.cmake" ] || : >"$opus/opus_buildtype.cmake"
    windows_lib_cmake "$root" opus "$opus" -DOPUS_STACK_PROTECTOR=OFF -DBUILD_TESTING=OFF || return 1
    windows_lib_cmake "$root" mpg123 "$mpg123/ports/cmake" -DBUILD_LIBOUT123=OFF -DBUILD_PROGRAMS=OFF \
        -DNETWORK=OFF || return 1
    # libsndfile reads MP3 only when built with LAME (its MP3 writer) too;
    # LAME's own decoder is left out.
    (cd "$lame" && ./configure --host=$windows_triplet CC="$windows_triplet-gcc-posix" \
        --disable-nasm --prefix="$prefix" --disable-shared --enable-static --disable-frontend \
        --disable-decoder --disable-gtktest &&
        make -j "$windows_lib_jobs" -C libmp3lame && make -C libmp3lame install &&
        make -C include install) >"$root/lame-build.log" 2>&1 ||
        { tail -n 30 "$root/lame-build.log" >&2; return 1; }
    # The static libraries' headers are told they are static (FLAC, mpg123).
    windows_lib_cmake "$root" libsndfile "$sndfile" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
        -DINSTALL_PKGCONFIG_MODULE=ON -DCMAKE_C_FLAGS="-DFLAC__NO_DLL" || return 1
}
