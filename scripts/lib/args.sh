# Sourced by the scripts before anything else runs: no_arguments USAGE "$@"
# prints USAGE and exits 0 for --help or -h, and rejects any other argument
# with status 2, before a package is installed or a step is run.
no_arguments() {
    local usage=$1
    shift
    [ $# -eq 0 ] && return 0
    if [ $# -eq 1 ] && { [ "$1" = --help ] || [ "$1" = -h ]; }; then
        printf '%s\n' "$usage"
        exit 0
    fi
    unknown_argument "$usage" "$1"
}

# unknown_argument USAGE ARGUMENT: one line naming it, the usage, status 2.
unknown_argument() {
    printf 'scripts/%s: unknown argument %s\n%s\n' "$(basename "$0")" "'$2'" "$1" >&2
    exit 2
}
