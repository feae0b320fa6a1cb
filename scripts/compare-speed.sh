#!/usr/bin/env bash
# Compares the engine's speed with the reference engines that are installed, in one run on
# one machine: perft 6 of the start position and perft 5 of a crowded middlegame against
# stockfish (whole-process wall time), and bench nodes per second against ethereal-chess.
# The engines run in turn, A B A B ..., and each ratio is the median of the ratios of the
# pairs, so that a machine whose speed drifts during the run still compares like with like.
# Without a reference only the engine's own figures are printed.
#
#   scripts/compare-speed.sh [-n RUNS] [ENGINE]    (ENGINE defaults to build/release/kelvara)
set -euo pipefail

runs=5
while getopts "n:h" option; do
    case "$option" in
        n) runs="$OPTARG" ;;
        *)
            sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
            exit 2
            ;;
    esac
done
shift $((OPTIND - 1))
engine="${1:-$(dirname "$0")/../build/release/kelvara}"
if ! [[ "$runs" =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
    echo "RUNS must be a positive number" >&2
    exit 2
fi
if [ ! -x "$engine" ]; then
    echo "no engine at $engine (build it with make release)" >&2
    exit 2
fi

# Debian installs both references in /usr/games, which not every PATH holds.
find_engine() {
    command -v "$1" 2>/dev/null || { [ -x "/usr/games/$1" ] && echo "/usr/games/$1"; } || true
}
stockfish="$(find_engine stockfish)"
ethereal="$(find_engine ethereal-chess)"

# Line $1 of the perft data: its FEN, and its last depth and count, in fen, depth and nodes.
perft_line() {
    local line
    line="$(awk -v line="$1" -f "$(dirname "$0")/perft-line.awk" \
        "$(dirname "$0")/../tests/data/perft.epd")"
    depth="${line%% *}"
    line="${line#* }"
    nodes="${line%% *}"
    fen="${line#* }"
}
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

# Runs a command with its standard input from a string; leaves its output in $out and its
# wall time in seconds in $seconds.
timed() {
    local input="$1"
    shift
    local begin="$EPOCHREALTIME"
    printf '%b' "$input" | "$@" >"$out" 2>&1
    seconds="$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')"
}

# A perft figure only counts when the whole count was printed.
expect_nodes() {
    if ! grep -q "Nodes searched: $1" "$out"; then
        echo "$2 did not print the expected count $1:" >&2
        tail -3 "$out" >&2
        exit 1
    fi
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# keep PAIR OWN [OTHER RATIO]: adds the figures of a pair to the caller's own, other and ratios
# lists, but for the first pair, which warms the caches up.
keep() {
    [ "$1" -eq 0 ] && return 0
    own+=("$2")
    [ $# -eq 4 ] || return 0
    other+=("$3")
    ratios+=("$4")
}

# report NAME UNIT DIVISOR REFERENCE: prints the medians of the caller's own and other figures,
# divided by DIVISOR, and of its ratios; without a REFERENCE name only the engine's own median.
report() {
    local name="$1" unit="$2" divisor="$3" reference="$4"
    local mine
    mine="$(awk -v n="$(median "${own[@]}")" -v d="$divisor" 'BEGIN { print n / d }')"
    if [ -n "$reference" ]; then
        printf '%-28s kelvara %7.3f %s   %-9s %7.3f %s   ratio %s x\n' "$name" "$mine" "$unit" \
            "$reference" "$(awk -v n="$(median "${other[@]}")" -v d="$divisor" \
                'BEGIN { print n / d }')" "$unit" "$(median "${ratios[@]}")"
    else
        printf '%-28s kelvara %7.3f %s\n' "$name" "$mine" "$unit"
    fi
}

# perft_pair NAME FEN DEPTH NODES: alternating runs; prints the medians and the ratio.
perft_pair() {
    local name="$1" fen="$2" depth="$3" nodes="$4"
    local own=() other=() ratios=() i
    for ((i = 0; i <= runs; ++i)); do
        timed "" "$engine" perft "$depth" "$fen"
        expect_nodes "$nodes" kelvara
        local k="$seconds"
        if [ -n "$stockfish" ]; then
            timed "position fen $fen\ngo perft $depth\nquit\n" "$stockfish"
            expect_nodes "$nodes" stockfish
            local s="$seconds"
        fi
        keep "$i" "$k" ${stockfish:+"$s" "$(ratio "$s" "$k")"}
    done
    report "$name" s 1 "${stockfish:+stockfish}"
}

bench_pair() {
    local own=() other=() ratios=() i
    for ((i = 0; i <= runs; ++i)); do
        timed "" "$engine" bench
        local k
        k="$(awk '/ nodes .* nps$/ { n = $3 } END { print n }' "$out")"
        if [ -n "$ethereal" ]; then
            timed "" "$ethereal" bench
            local e
            e="$(awk '/^NPS/ { n = $NF } END { print n }' "$out")"
        fi
        keep "$i" "$k" ${ethereal:+"$e" "$(ratio "$k" "$e")"}
    done
    report "bench nodes per second" M 1e6 "${ethereal:+ethereal}"
}

echo "engine $engine; medians of $runs alternating runs after one warm-up"
echo "stockfish: ${stockfish:-not installed}; ethereal-chess: ${ethereal:-not installed}"
perft_line 1
perft_pair "perft $depth, start position" "$fen" "$depth" "$nodes"
perft_line 2
perft_pair "perft $depth, kiwipete" "$fen" "$depth" "$nodes"
bench_pair
