// summary.mjs: what an annotation found, as text: a line for each game with each side's
// accuracy, class counts and average centipawn loss, then a line for each player over all
// their games.
import { Thresholds } from './classify.mjs';

// Each reviewed game: { number, white, black, result, sides: ClassifyGame's sides }.
export function SummaryText(games) {
    const lines = ['Games:'];
    const players = new Map();
    for (const game of games) {
        lines.push(`  ${game.number}. ${game.white} - ${game.black} ${game.result}: ` +
            `${game.white} ${SideText(game.sides.w)}; ${game.black} ${SideText(game.sides.b)}`);
        for (const [name, side] of [[game.white, game.sides.w], [game.black, game.sides.b]]) {
            if (side.moves === 0) continue;
            const player = players.get(name) ?? { games: 0, moves: 0, inaccuracy: 0, mistake: 0, blunder: 0, cpLoss: 0, accuracy: 0 };
            player.games += 1;
            player.moves += side.moves;
            for (const { name: kind } of Thresholds) player[kind] += side[kind];
            player.cpLoss += side.averageCpLoss * side.moves;
            player.accuracy += side.accuracy;
            players.set(name, player);
        }
    }
    lines.push('Players (accuracy: the mean over their games):');
    for (const [name, player] of [...players].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
        lines.push(`  ${name}: ${player.games} game${player.games === 1 ? '' : 's'}, ` + SideText({
            ...player,
            accuracy: Math.round(10 * player.accuracy / player.games) / 10,
            averageCpLoss: Math.round(player.cpLoss / player.moves),
        }));
    }
    return lines.join('\n') + '\n';
}

// "accuracy 87.5, 2 ?!, 1 ?, 0 ??, 31 cp lost a move"
function SideText(side) {
    if (side.moves === 0) return 'no moves';
    return `accuracy ${side.accuracy.toFixed(1)}, ${side.inaccuracy} ?!, ${side.mistake} ?, ${side.blunder} ??, ` +
        `${side.averageCpLoss} cp lost a move`;
}
