# Sourced by the scripts: how many build and test jobs run at once, in one
# place. jobs_usage is the line each script's --help shows; set_jobs, called
# once the arguments are checked and before anything is installed or built,
# sets jobs to BC_JOBS when it is set and not empty, else to every core
# (nproc), and jobs_asked to true or false. A BC_JOBS that is not a whole
# number from 1 to 9999 ends the script with one line and status 2.
jobs_usage="BC_JOBS=N runs N build and test jobs at once (default: every core, nproc)."

set_jobs() {
    if [ -z "${BC_JOBS:-}" ]; then
        jobs=$(nproc)
        jobs_asked=false
        return 0
    fi
    if ! [[ $BC_JOBS =~ ^[1-9][0-9]{0,3}$ ]]; then
        printf "scripts/%s: BC_JOBS must be a whole number from 1 to 9999, not '%s'\n" \
            "$(basename "$0")" "$BC_JOBS" >&2
        exit 2
    fi
    jobs=$BC_JOBS
    jobs_asked=true
}
