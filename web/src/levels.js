// web/src/levels.js: the strengths the engine plays at. Its only knobs are its search limits,
// so each level is one: a depth or a number of nodes per move, from a beginner's level that
// looks one move ahead to full strength, where the time control alone bounds the search.
// Every level also keeps to the time control, whichever limit comes first.

const Levels = [
    { id: '1', name: '1 — beginner (depth 1)', limits: { depth: 1 } },
    { id: '2', name: '2 — depth 2', limits: { depth: 2 } },
    { id: '3', name: '3 — depth 3', limits: { depth: 3 } },
    { id: '4', name: '4 — 1,000 nodes', limits: { nodes: 1000 } },
    { id: '5', name: '5 — 5,000 nodes', limits: { nodes: 5000 } },
    { id: '6', name: '6 — 25,000 nodes', limits: { nodes: 25000 } },
    { id: '7', name: '7 — 150,000 nodes', limits: { nodes: 150000 } },
    { id: 'full', name: 'Full strength', limits: {} },
];

export function FillLevels(select) {
    for (const level of Levels) select.add(new Option(level.name, level.id));
}

export function LevelLimits(id) {
    return (Levels.find((level) => level.id === id) ?? Levels.at(-1)).limits;
}
