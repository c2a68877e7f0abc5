# Sourced by scripts/web, after set_jobs (scripts/lib/jobs.sh): build_web_libs ROOT builds the browser's libraries
# (SDL2, SDL2_image with its stb backend, SDL2_mixer for WAVE, libpng, zlib,
# giflib, FreeType and HarfBuzz, libsndfile with its codecs and libsoxr, and pugixml)
# from Debian's source packages with Debian's emscripten into ROOT/prefix,
# once: a stamp (ROOT/prefix/built) names what was built and how (the
# recipe: this file's own text), and a second call with the same
# stamp does nothing. The source packages come through a private deb-src list
# and list folder beside them; the system's apt configuration is left as it is.

source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"  # apt_get_waiting

web_lib_sources=(libsdl2 libsdl2-image libsdl2-mixer zlib libpng1.6 giflib freetype harfbuzz
    libsoxr libogg libvorbis opus flac mpg123 lame libsndfile pugixml)
# At most 4 unless BC_JOBS asks: emscripten's compiles are large.
if [ "$jobs_asked" = true ]; then web_lib_jobs=$jobs; else web_lib_jobs=$((jobs < 4 ? jobs : 4)); fi

# The deb-src twin of each of the system's Debian archives (its URI and
# keyring), for the release and its -updates suite. The security suite's
# sources are not served there, and nothing here needs them.
web_lib_source_list() {
    local codename uri keyring
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    # deb822 files first, then the one-line format.
    uri=$(awk -v c="$codename" '
        /^URIs:/ { u = $2 } /^Suites:/ { for (i = 2; i <= NF; ++i) if ($i == c) s = 1 }
        /^$/ { if (s && u != "") { print u; exit } u = ""; s = 0 }
        END { if (s && u != "") print u }' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    if [ -z "$uri" ]; then
        uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk -v c="$codename" '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /=/) { if ($(i + 1) == c) { print $i; exit } break } }')
    fi
    if [ -z "$uri" ]; then
        echo "scripts/web: no Debian archive for $codename in the apt sources" >&2
        return 1
    fi
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
        "$uri" "$codename" "$codename" "$keyring"
}

# Fetches and unpacks the source packages into ROOT/src, one folder each.
web_lib_fetch() {
    local root=$1 apt
    mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/apt/parts" "$root/src"
    web_lib_source_list >"$root/apt/sources.sources"
    apt=(-o "Dir::Etc::SourceList=$root/apt/sources.sources" -o "Dir::Etc::SourceParts=$root/apt/parts"
        -o "Dir::State::Lists=$root/apt/lists" -o "Dir::Cache=$root/apt/cache" -o "APT::Sandbox::User=root")
    echo "Fetching Debian source packages: ${web_lib_sources[*]}"
    # Those already unpacked here (by an earlier stage) are left as they are.
    local had
    had=$(ls "$root"/src/*.dsc 2>/dev/null)
    apt_get_waiting -- "${apt[@]}" -qq update || return 1
    # The archive does not serve every upstream tarball's signature (.asc), and
    # one missing file makes apt-get source unpack nothing: download, then unpack
    # each package by itself.
    (cd "$root/src" && apt_get_waiting -- "${apt[@]}" -qq --download-only source "${web_lib_sources[@]}" 2>&1 |
        { grep -v -e 'NOTICE:' -e 'git clone' -e 'Please use:' -e 'to retrieve the latest' -e '^$' -e '\.asc ' -e 'Failed to fetch some' || true; })
    local dsc
    for dsc in "$root"/src/*.dsc; do
        grep -qxF -- "$dsc" <<<"$had" && continue
        web_lib_unpack "$dsc" || return 1
    done
}

# Unpacks a downloaded source package (its .dsc) beside it. Where only an
# upstream signature is missing, the tarballs are checked against the .dsc's
# SHA-256 sums (the .dsc itself is checked by apt) and unpacked, with the
# package's patches applied, as dpkg-source would.
web_lib_unpack() {
    local dsc=$1 dir name files
    dir=$(dirname "$dsc")
    (cd "$dir" && dpkg-source -x --no-check "$(basename "$dsc")" >/dev/null 2>&1) && return 0
    files=$(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 !~ /\.asc$/ { print $1 "  " $3 }' "$dsc")
    (cd "$dir" && printf '%s\n' "$files" | sha256sum --quiet -c -) ||
        { echo "scripts/web: $(basename "$dsc"): the source files do not match their sums" >&2; return 1; }
    name=$(awk '/^Source:/ { s = $2 } /^Version:/ { v = $2 } END { sub(/^[0-9]+:/, "", v); sub(/-[^-]*$/, "", v); print s "-" v }' "$dsc")
    rm -rf "${dir:?}/$name" && mkdir -p "$dir/$name"
    printf '%s\n' "$files" | awk '{ print $2 }' | while read -r file; do
        tar -xf "$dir/$file" -C "$dir/$name" $([[ $file == *.orig.* ]] && echo --strip-components=1) || exit 1
    done || return 1
    if [ -f "$dir/$name/debian/patches/series" ]; then
        grep -v -e '^#' -e '^$' "$dir/$name/debian/patches/series" | while read -r patch; do
            patch -d "$dir/$name" -p1 -s <"$dir/$name/debian/patches/$patch" || exit 1
        done || { echo "scripts/web: $name: a Debian patch does not apply" >&2; return 1; }
    fi
}

# The folder apt unpacked PACKAGE into (PACKAGE-VERSION).
web_lib_dir() {
    local dir
    for dir in "$1/src/$2"-*/; do
        [ -d "$dir" ] && { echo "${dir%/}"; return 0; }
    done
    echo "scripts/web: the source of $2 was not unpacked in $1/src" >&2
    return 1
}

# Compiles the named C files of SRC into PREFIX/lib/LIB.a, with the
# compiler options after "--" (if any) before the file names.
web_lib_archive() {
    local src=$1 prefix=$2 lib=$3
    shift 3
    local flags=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do flags+=("$1"); shift; done
    shift
    mkdir -p "$src/web-objects" "$prefix/lib"
    printf '%s\n' "$@" | (cd "$src" && xargs -P "$web_lib_jobs" -I{} \
        emcc -O2 "${flags[@]}" -I. -I"$prefix/include" -c {} -o web-objects/{}.o) || return 1
    rm -f "$prefix/lib/$lib.a"
    (cd "$src/web-objects" && emar rcs "$prefix/lib/$lib.a" "${@/%/.o}")
}

# The compile options of the font and sound decoders' CMake builds: built for
# size, since their speed is a file's load or a music's few blocks a frame,
# not the drawing's.
web_lib_size_flags=(-DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")

# The modules of FreeType's that the toolkit's Font reads: TrueType and
# OpenType (CFF, with the PostScript modules it needs), BDF and PCF, with the
# auto-hinter and the smooth and monochrome renderers; Type 1, CID, PFR, Type
# 42, Windows FNT, SVG and the distance-field renderers stay out of ftinit.c's
# list, and so out of the pages. Read by the build before the source's own
# (include/freetype/config/ftmodule.h), as docs/CUSTOMIZE describes.
web_lib_freetype_modules='FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, pcf_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, bdf_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )'

# FreeType (the modules above, gzip-compressed fonts through the zlib above)
# and HarfBuzz over it, each through its own CMake build into PREFIX, both
# for size. HarfBuzz is built with HB_LEAN's configuration macros
# (src/hb-config.hh) but HB_NO_HINTING, and without AAT (Apple's morx and
# kerx tables): out go what shaping through FreeType never reads (HarfBuzz's
# own CFF, bitmap and colour readers, glyph names, math, variations) and its
# debugging, serialising and rarely used calls. OpenType shaping of every
# script stays, with GPOS device tables' corrections at given pixel sizes
# (which HB_NO_HINTING would drop), the legacy kern table and the fallback
# shaping and positioning of fonts without GSUB or GPOS (which HB_MINI would).
web_lib_harfbuzz_config=(-DHB_DISABLE_DEPRECATED -DHB_NDEBUG -DHB_NO_ATEXIT -DHB_NO_BUFFER_MESSAGE
    -DHB_NO_BUFFER_SERIALIZE -DHB_NO_BUFFER_VERIFY -DHB_NO_BITMAP -DHB_NO_CFF -DHB_NO_COLOR -DHB_NO_DRAW
    -DHB_NO_ERRNO -DHB_NO_FACE_COLLECT_UNICODES -DHB_NO_GETENV -DHB_NO_LANGUAGE_LONG
    -DHB_NO_LANGUAGE_PRIVATE_SUBTAG -DHB_NO_LAYOUT_FEATURE_PARAMS -DHB_NO_LAYOUT_COLLECT_GLYPHS
    -DHB_NO_LAYOUT_RARELY_USED -DHB_NO_LAYOUT_UNUSED -DHB_NO_MATH -DHB_NO_META -DHB_NO_METRICS
    -DHB_NO_MMAP -DHB_NO_NAME -DHB_NO_OPEN -DHB_NO_SETLOCALE -DHB_NO_OT_FONT_GLYPH_NAMES
    -DHB_NO_OT_SHAPE_FRACTIONS -DHB_NO_STYLE -DHB_NO_SUBSET_LAYOUT -DHB_NO_VERTICAL -DHB_NO_VAR -DHB_NO_AAT)
web_lib_fonts() {
    local root=$1 prefix=$2 freetype harfbuzz
    freetype=$(web_lib_dir "$root" freetype) || return 1
    harfbuzz=$(web_lib_dir "$root" harfbuzz) || return 1
    echo "Building FreeType and HarfBuzz for the browser"
    mkdir -p "$freetype/web-build/include/freetype/config"
    printf '%s\n' "$web_lib_freetype_modules" >"$freetype/web-build/include/freetype/config/ftmodule.h"
    emcmake cmake -S "$freetype" -B "$freetype/web-build" -DCMAKE_BUILD_TYPE=Release "${web_lib_size_flags[@]}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" >"$root/freetype-configure.log" 2>&1 ||
        { tail -n 30 "$root/freetype-configure.log" >&2; return 1; }
    cmake --build "$freetype/web-build" -j "$web_lib_jobs" >"$root/freetype-build.log" 2>&1 ||
        { tail -n 30 "$root/freetype-build.log" >&2; return 1; }
    cmake --install "$freetype/web-build" >/dev/null
    emcmake cmake -S "$harfbuzz" -B "$harfbuzz/web-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG ${web_lib_harfbuzz_config[*]}" \
        -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG ${web_lib_harfbuzz_config[*]}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DHB_HAVE_FREETYPE=ON \
        -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
        -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
        -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        >"$root/harfbuzz-configure.log" 2>&1 ||
        { tail -n 30 "$root/harfbuzz-configure.log" >&2; return 1; }
    cmake --build "$harfbuzz/web-build" -j "$web_lib_jobs" >"$root/harfbuzz-build.log" 2>&1 ||
        { tail -n 30 "$root/harfbuzz-build.log" >&2; return 1; }
    cmake --install "$harfbuzz/web-build" >/dev/null
}

# One CMake library from SRC (configure, build, install into PREFIX), its
# logs in ROOT/NAME-*.log; the options after NAME are the library's own.
web_lib_cmake() {
    local root=$1 prefix=$2 name=$3 src=$4
    shift 4
    emcmake cmake -S "$src" -B "$src/web-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" \
        >"$root/$name-configure.log" 2>&1 ||
        { tail -n 30 "$root/$name-configure.log" >&2; return 1; }
    cmake --build "$src/web-build" -j "$web_lib_jobs" >"$root/$name-build.log" 2>&1 ||
        { tail -n 30 "$root/$name-build.log" >&2; return 1; }
    cmake --install "$src/web-build" >/dev/null
}

# Sound files as the desktop decodes them: libsndfile over libogg, libvorbis,
# opus, FLAC, mpg123 and LAME, and libsoxr to bring them to 48 kHz.
web_lib_sound() {
    local root=$1 prefix=$2 src
    echo "Building libsoxr, libogg, libvorbis, opus, FLAC, mpg123, LAME and libsndfile for the browser"
    src=$(web_lib_dir "$root" libsoxr) || return 1
    # The SSE core alone, as the desktop's x86 picks (emscripten compiles SSE
    # to wasm SIMD; soxr's own code chooses it by i386): the plain core calls
    # its FFT through casts to other signatures, which wasm traps.
    web_lib_cmake "$root" "$prefix" soxr "$src" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
        -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF -DWITH_CR32=OFF -DWITH_CR32S=ON \
        -DSIMD32_C_FLAGS="-msimd128 -msse -Di386" || return 1
    src=$(web_lib_dir "$root" libogg) || return 1
    # CMake's type-size probe cannot read emscripten's output: the sizes are wasm32's.
    web_lib_cmake "$root" "$prefix" ogg "$src" "${web_lib_size_flags[@]}" -DINSTALL_DOCS=OFF -DHAVE_INT16_SIZE=1 -DINT16_SIZE=2 \
        -DHAVE_UINT16_SIZE=1 -DUINT16_SIZE=2 -DHAVE_INT32_SIZE=1 -DINT32_SIZE=4 \
        -DHAVE_UINT32_SIZE=1 -DUINT32_SIZE=4 -DHAVE_INT64_SIZE=1 -DINT64_SIZE=8 || return 1
    src=$(web_lib_dir "$root" libvorbis) || return 1
    web_lib_cmake "$root" "$prefix" vorbis "$src" "${web_lib_size_flags[@]}" || return 1
    src=$(web_lib_dir "$root" opus) || return 1
    # Opus 1.3.1's tarball lacks this file, which only picks a default build type.
    [ -f "$src/opus_buildtype.cmake" ] || : >"$src/opus_buildtype.cmake"
    web_lib_cmake "$root" "$prefix" opus "$src" -DOPUS_STACK_PROTECTOR=OFF || return 1
    src=$(web_lib_dir "$root" flac) || return 1
    web_lib_cmake "$root" "$prefix" flac "$src" "${web_lib_size_flags[@]}" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF || return 1
    src=$(web_lib_dir "$root" mpg123) || return 1
    # mpg123's CMake build calls check_type_size without including it (and, as
    # for libogg, the probe cannot read emscripten's output).
    echo 'include(CheckTypeSize)' >"$root/mpg123-checks.cmake"
    web_lib_cmake "$root" "$prefix" mpg123 "$src/ports/cmake" "${web_lib_size_flags[@]}" -DBUILD_LIBOUT123=OFF \
        -DBUILD_PROGRAMS=OFF -DNETWORK=OFF -DCMAKE_PROJECT_INCLUDE="$root/mpg123-checks.cmake" \
        -DHAVE_SIZEOF_LONG=1 -DSIZEOF_LONG=4 -DHAVE_SIZEOF_OFF_T=1 -DSIZEOF_OFF_T=8 || return 1
    # libsndfile reads MP3 only when built with LAME (its MP3 writer) too.
    # LAME's config.sub knows no emscripten: any Unix host, no assembly.
    src=$(web_lib_dir "$root" lame) || return 1
    (cd "$src" && emconfigure ./configure --host=x86_64-pc-linux-gnu --disable-nasm --prefix="$prefix" \
        --disable-shared --enable-static --disable-frontend --disable-decoder --disable-gtktest &&
        emmake make -j "$web_lib_jobs" -C libmp3lame && emmake make -C libmp3lame install &&
        make -C include install) >"$root/lame-build.log" 2>&1 ||
        { tail -n 30 "$root/lame-build.log" >&2; return 1; }
    src=$(web_lib_dir "$root" libsndfile) || return 1
    web_lib_cmake "$root" "$prefix" sndfile "$src" "${web_lib_size_flags[@]}" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON -DINSTALL_PKGCONFIG_MODULE=ON || return 1
}

build_web_libs() {
    local root=$1
    local prefix=$root/prefix
    # This recipe's own text too: a library built another way (giflib with its
    # quantizer) is built again.
    local recipe
    recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -c 1-16)
    local stamp="emscripten $(emcc --version 2>/dev/null | head -n 1); ${web_lib_sources[*]}; recipe $recipe"
    if [ -f "$prefix/built" ] && [ "$(cat "$prefix/built")" = "$stamp" ]; then
        return 0
    fi
    local start=$SECONDS
    rm -rf "$root"
    mkdir -p "$prefix/include" "$prefix/lib"
    web_lib_fetch "$root" || return 1

    local zlib png gif sdl image mixer
    zlib=$(web_lib_dir "$root" zlib)
    png=$(web_lib_dir "$root" libpng1.6)
    gif=$(web_lib_dir "$root" giflib)
    sdl=$(web_lib_dir "$root" libsdl2)
    image=$(web_lib_dir "$root" libsdl2-image)
    mixer=$(web_lib_dir "$root" libsdl2-mixer)

    echo "Building zlib, libpng and giflib for the browser"
    web_lib_archive "$zlib" "$prefix" libz -DHAVE_UNISTD_H -DHAVE_STDARG_H -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
        gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c || return 1
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
    cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
    web_lib_archive "$png" "$prefix" libpng -- png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c \
        pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c || return 1
    cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"
    web_lib_archive "$gif" "$prefix" libgif -- dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c \
        gif_hash.c openbsd-reallocarray.c quantize.c || return 1
    cp "$gif/gif_lib.h" "$prefix/include/"

    # SDL2's configure probes a few hundred things: a few minutes, once.
    echo "Building SDL2 for the browser (its configure takes a few minutes)"
    emcmake cmake -S "$sdl" -B "$sdl/web-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >"$root/sdl2-configure.log" 2>&1 ||
        { tail -n 30 "$root/sdl2-configure.log" >&2; return 1; }
    cmake --build "$sdl/web-build" -j "$web_lib_jobs" >"$root/sdl2-build.log" 2>&1 ||
        { tail -n 30 "$root/sdl2-build.log" >&2; return 1; }
    cmake --install "$sdl/web-build" >/dev/null

    echo "Building SDL2_image for the browser (stb backend for PNG and JPEG)"
    emcmake cmake -S "$image" -B "$image/web-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >"$root/sdl2-image-configure.log" 2>&1 ||
        { tail -n 30 "$root/sdl2-image-configure.log" >&2; return 1; }
    cmake --build "$image/web-build" -j "$web_lib_jobs" >"$root/sdl2-image-build.log" 2>&1 ||
        { tail -n 30 "$root/sdl2-image-build.log" >&2; return 1; }
    cmake --install "$image/web-build" >/dev/null

    # WAVE alone: the toolkit decodes every sound file itself (libsndfile,
    # below) and streams a music to the mixer as a WAV, so that the mixer's
    # own decoders would be dead weight in every page that plays a sound.
    echo "Building SDL2_mixer for the browser (WAVE)"
    emcmake cmake -S "$mixer" -B "$mixer/web-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
        -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >"$root/sdl2-mixer-configure.log" 2>&1 ||
        { tail -n 30 "$root/sdl2-mixer-configure.log" >&2; return 1; }
    cmake --build "$mixer/web-build" -j "$web_lib_jobs" >"$root/sdl2-mixer-build.log" 2>&1 ||
        { tail -n 30 "$root/sdl2-mixer-build.log" >&2; return 1; }
    cmake --install "$mixer/web-build" >/dev/null

    web_lib_fonts "$root" "$prefix" || return 1
    web_lib_sound "$root" "$prefix" || return 1
    # Tile maps' XML (bc_tile_map).
    echo "Building pugixml for the browser"
    web_lib_cmake "$root" "$prefix" pugixml "$(web_lib_dir "$root" pugixml)" \
        -DPUGIXML_BUILD_TESTS=OFF || return 1

    printf '%s\n' "$stamp" >"$prefix/built"
    echo "Built the browser's libraries into $prefix in $((SECONDS - start)) s"
}
