# Reads ctest's LastTest.log; prints each skipped test once with the reason
# GoogleTest gave, in the order first seen. The runs with a forced row fill
# ("baseline-fill:NAME" and the others) are the same test: one line, with the
# number of runs that skipped it.
/^"[^"]+" start time:/ {
    name = $1
    gsub(/"/, "", name)
    sub(/^[a-z0-9,-]+-fill:/, "", name)
}
/: Skipped$/ {
    getline reason
    line = name ": " reason
    if (!(line in runs)) order[n++] = line
    runs[line]++
}
END {
    for (i = 0; i < n; i++) print order[i] (runs[order[i]] > 1 ? " (" runs[order[i]] " runs)" : "")
}
