// web/src/summary-view.js: the review's summary as a table, White's and Black's columns of
// accuracy, the count of each class and the average centipawn loss, and the key moments as a
// list of the moves, each a button that shows its position.

// The rows of the table: the summary's field, its label and how its value reads (a side with no
// move classed has no accuracy).
const Rows = [
    ['accuracy', 'Accuracy', (value, side) => (side.moves ? `${value.toFixed(1)} %` : '–')],
    ['inaccuracy', 'Inaccuracies ?!', String],
    ['mistake', 'Mistakes ?', String],
    ['blunder', 'Blunders ??', String],
    ['averageCpLoss', 'Average centipawn loss', String],
];

// summary: the classes of the review's moves (ClassifyGame's result), or null for none; name(index): "22… g5" for the move into
// position index. A key moment's button carries data-index, the position it shows.
export function RenderSummary(table, list, summary, name) {
    table.hidden = list.hidden = !summary;
    if (!summary) return;
    table.tBodies[0].replaceChildren(...Rows.map(([key, label, text]) => {
        const row = document.createElement('tr');
        row.dataset.row = key;
        const header = row.appendChild(document.createElement('th'));
        header.scope = 'row';
        header.textContent = label;
        for (const side of ['w', 'b']) row.insertCell().textContent = text(summary.sides[side][key], summary.sides[side]);
        return row;
    }));
    list.replaceChildren(...summary.keyMoments.map((moment) => {
        const item = document.createElement('li');
        const button = item.appendChild(document.createElement('button'));
        button.type = 'button';
        button.className = 'key-moment';
        button.dataset.index = moment.index;
        button.textContent = `${name(moment.index)}${moment.mark}: ${moment.kind}, ${Math.round(moment.loss)} points lost`;
        return item;
    }));
}
