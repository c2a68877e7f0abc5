# Sourced by scripts/web (after web_libs.sh) and scripts/windows (after
# windows_libs.sh): build_imgui_lib web|windows ROOT builds Dear ImGui for
# bc_imgui from Debian's source package into ROOT/prefix (lib/libimgui.a,
# include/imgui), as Debian builds its libimgui: with the stb_truetype and
# stb_rect_pack of Debian's libstb (lib/libstb.a, include/stb), not ImGui's
# own older copies, so that the font atlas has the desktop's pixels. Once: a
# stamp of its own (ROOT/prefix/built-imgui), so that adding it to a prefix
# already built rebuilds nothing else.

imgui_lib_sources=(imgui libstb)

build_imgui_lib() {
    local kind=$1 root=$2
    local prefix=$root/prefix compiler
    case $kind in
    web) compiler=$(emcc --version 2>/dev/null | head -n 1) ;;
    windows) compiler=$($windows_triplet-gcc-posix --version 2>/dev/null | head -n 1) ;;
    *) echo "build_imgui_lib: web or windows, not $kind" >&2; return 1 ;;
    esac
    local recipe stamp
    recipe=$(sha256sum <"${BASH_SOURCE[0]}" | cut -c 1-16)
    stamp="$compiler; ${imgui_lib_sources[*]}; recipe $recipe"
    if [ -f "$prefix/built-imgui" ] && [ "$(cat "$prefix/built-imgui")" = "$stamp" ]; then
        return 0
    fi
    # web_lib_fetch fetches the packages of web_lib_sources: ours, for this call.
    local saved=("${web_lib_sources[@]}")
    web_lib_sources=("${imgui_lib_sources[@]}")
    # A fetch of its own: web_lib_fetch unpacks every source in its folder.
    local fetched=$root/imgui-sources
    rm -rf "$fetched"
    web_lib_fetch "$fetched" || { web_lib_sources=("${saved[@]}"); return 1; }
    web_lib_sources=("${saved[@]}")
    local imgui stb archive
    imgui=$(web_lib_dir "$fetched" imgui) && stb=$(web_lib_dir "$fetched" libstb) || return 1
    if [ "$kind" = web ]; then archive=web_lib_archive; else archive=windows_lib_archive; fi
    echo "Building Dear ImGui and its stb parts for $kind"
    mkdir -p "$prefix/include/stb" "$prefix/include/imgui"
    cp "$stb/stb_rect_pack.h" "$stb/stb_truetype.h" "$prefix/include/stb/"
    "$archive" "$stb" "$prefix" libstb -- stb_rect_pack_truetype.c || return 1
    # Debian's Makefile's definitions (its debian/patches/0001-add-Makefile.patch).
    "$archive" "$imgui" "$prefix" libimgui -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION \
        '-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>' \
        -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION '-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>' \
        -- imgui.cpp imgui_demo.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp || return 1
    cp "$imgui"/imgui.h "$imgui"/imconfig.h "$imgui"/imgui_internal.h "$imgui"/imstb_textedit.h \
        "$prefix/include/imgui/"
    printf '%s\n' "$stamp" >"$prefix/built-imgui"
}
