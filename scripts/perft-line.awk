# scripts/perft-line.awk: one line of tests/data/perft.epd, as "DEPTH COUNT FEN": its FEN, and
# the count at the depth given (awk -v depth=N), or at its last depth without one. The line is
# the file's line number (awk -v line=N).
#
#   awk -v line=2 -v depth=4 -f scripts/perft-line.awk tests/data/perft.epd   4 4085603 r3k2r/...
NR == line {
    fields = split($0, field, " *;")
    for (i = 2; i <= fields; ++i) {
        split(field[i], pair, " ")
        if (depth == "" || pair[1] == "D" depth) found = substr(pair[1], 2) " " pair[2]
    }
    if (found != "") print found, field[1]
    exit
}
