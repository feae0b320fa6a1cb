// web/src/eval-bar.js: the evaluation bar beside the board: White's share of it grows with the
// score from White's side, full for a mate, and its label gives the score ("+0.35", "M3",
// "-M2"). It turns with the board, White's end at White's side.

// How many centipawns make White's share 73%: the bar's steepness, about where a player's
// winning chances of a pawn up stand.
const CentipawnScale = 250;

// The score from White's side as the page writes it: pawns with a sign, or M and the moves
// to mate, with a minus where Black mates.
export function ScoreText(score) {
    if (score.mate !== undefined) return `${score.mate < 0 ? '-' : ''}M${Math.abs(score.mate)}`;
    return `${score.cp > 0 ? '+' : ''}${(score.cp / 100).toFixed(2)}`;
}

// White's share of the bar, 0 to 1.
function WhiteShare(score) {
    if (score.mate !== undefined) return score.mate > 0 ? 1 : score.mate < 0 ? 0 : 0.5;
    return 1 / (1 + Math.exp(-score.cp / CentipawnScale));
}

export class EvalBar {
    constructor(element) {
        this.element = element;
        this.fill = element.appendChild(document.createElement('div'));
        this.fill.className = 'eval-white';
        this.label = element.appendChild(document.createElement('span'));
        this.label.className = 'eval-label';
        this.show(null);
    }

    // score: {cp} or {mate} from White's side, {result: '1-0' | '0-1' | '1/2-1/2'} for a
    // finished position, null for none yet.
    show(score) {
        let share = 0.5;
        let text = '';
        if (score?.result) {
            share = { '1-0': 1, '0-1': 0 }[score.result] ?? 0.5;
            text = score.result === '1/2-1/2' ? '½' : score.result;
        } else if (score) {
            share = WhiteShare(score);
            text = ScoreText(score);
        }
        this.fill.style.height = `${(share * 100).toFixed(1)}%`;
        this.label.textContent = text;
        this.element.dataset.score = text;
        this.element.setAttribute('aria-label', text ? `Evaluation ${text}` : 'No evaluation');
        this.label.classList.toggle('on-white', share >= 0.5);
    }

    // White's end at the bottom when White is, at the top when the board is turned.
    setOrientation(colour) {
        this.element.classList.toggle('flipped', colour === 'b');
    }
}
