# Sourced by scripts/windows and scripts/check: the Windows programs under
# Wine. wine_prepare ROOT [fresh] exports the Wine settings, with the Wine
# prefix ROOT/prefix made (and its first start warmed up) when missing, or
# anew with "fresh"; wine_xvfb starts a private Xvfb for them and exports
# DISPLAY; wine_stop ends both. Every wait has a deadline.

wine_prepare() {
    local root=$1 fresh=${2:-}
    export WINEPREFIX=$root/prefix WINEARCH=win64
    # Quiet; a crash fails at once instead of waiting in the debugger; no
    # Mono or Gecko to install (no .NET, no HTML here).
    export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
    local stamp
    stamp=$(wine --version 2>/dev/null)
    if [ -z "$fresh" ] && [ -f "$root/made" ] && [ "$(cat "$root/made")" = "$stamp" ]; then
        return 0
    fi
    rm -rf "$root"
    mkdir -p "$root"
    local start=$SECONDS
    # wineboot makes the prefix; its first start (the services, the
    # registry) is the slow one, done here rather than in the first test.
    if ! timeout 180 wineboot -i >"$root/wineboot.log" 2>&1 || ! timeout 60 wineserver -w; then
        tail -n 20 "$root/wineboot.log" >&2
        echo "scripts/$(basename "$0"): could not make the Wine prefix $WINEPREFIX" >&2
        return 1
    fi
    printf '%s\n' "$stamp" >"$root/made"
    echo "Made the Wine prefix $WINEPREFIX in $((SECONDS - start)) s"
}

# A private Xvfb on a free display (it picks the number itself), and a
# wineserver kept running for all the programs started in it.
wine_xvfb() {
    local root=$1 number
    rm -f "$root/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/display" >"$root/xvfb.log" 2>&1 &
    wine_xvfb_pid=$!
    local waited=0
    while [ ! -s "$root/display" ] && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    number=$(head -n 1 "$root/display" 2>/dev/null)
    if [ -z "$number" ]; then
        echo "scripts/$(basename "$0"): Xvfb did not start in 10 s" >&2
        return 1
    fi
    export DISPLAY=:$number
    wineserver -p 2>/dev/null  # persistent until wine_stop
    # The session's first program (its desktop, its services) started here,
    # not in a test with a deadline.
    timeout 60 wine cmd.exe /c exit 0 >/dev/null 2>&1 || true
}

wine_stop() {
    timeout 30 wineserver -k 2>/dev/null || true
    if [ -n "${wine_xvfb_pid:-}" ]; then
        kill "$wine_xvfb_pid" 2>/dev/null || true
        wait "$wine_xvfb_pid" 2>/dev/null || true
        wine_xvfb_pid=
    fi
}
