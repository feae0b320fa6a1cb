// web/test/pgn.test.mjs: games read from PGN files as players have them (studies with
// variations, puzzle sets, a file with a bad game, tags with escapes) and written back with
// their whole tree, and a reviewed game written with its evaluations and marks.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { Commands, ReadPgnFile, WithShapes, WritePgn } from '../src/pgn.js';
import { GameTree } from '../src/tree.js';

const Data = (name) => readFileSync(new URL(`data/${name}`, import.meta.url), 'utf8');
const Blanks = (text) => text.replace(/\s+/g, ' ').replace(/\( /g, '(').replace(/ \)/g, ')').trim();
const Written = (read) => read.games.map((game) => WritePgn(game.tree, game.headers)).join('\n');

test('each file read and written back changes nothing but blanks', () => {
    for (const name of ['study.pgn', 'puzzles.pgn', 'escapes.pgn', 'forty-moves.pgn']) {
        const read = ReadPgnFile(Data(name));
        assert.deepEqual(read.skipped, [], name);
        assert.equal(Blanks(Written(read)), Blanks(Data(name)), name);
        // What was written reads back to the same text.
        assert.equal(Written(ReadPgnFile(Written(read))), Written(read), name);
    }
});

test('a study keeps its variations, comments, NAGs and commands', () => {
    const [first, second] = ReadPgnFile(Data('study.pgn')).games;
    assert.equal(second.headers.get('White'), 'Chapter 2');
    const tree = first.tree;
    const bishop = tree.line(tree.root)[5];
    assert.equal(bishop.san, 'Bc4');
    assert.deepEqual(bishop.children.map((child) => child.san), ['Bc5', 'Nf6', 'Be7']);
    const commands = Commands(bishop.comments);
    assert.deepEqual(commands.shapes.map((shape) => shape.color), ['green', 'green']);
    assert.deepEqual(commands.text, ['The bishop eyes f7.']);
    // Two levels down: 3... Nf6 4. Ng5 d5 5. exd5 Nxd5? 6. Nxf7! (6. d4!?).
    const knight = bishop.children[1].children[0].children[0].children[0].children[1];
    assert.deepEqual([knight.san, knight.nags], ['Nxd5', [2]]);
    assert.deepEqual(knight.children.map((child) => [child.san, child.nags]), [['Nxf7', [1]], ['d4', [5]]]);
    const c3 = tree.line(tree.root)[7];
    assert.deepEqual([Commands(c3.comments).evaluation, Commands(c3.comments).clock], [{ pawns: 0.32, depth: undefined }, 295]);
    assert.deepEqual(tree.root.comments, ['The quiet Italian, with the main plans.']);
});

test('a puzzle set with move number 0, and a file with a bad game, read game by game', () => {
    const puzzles = ReadPgnFile(Data('puzzles.pgn'));
    assert.equal(puzzles.games.length, 3);
    assert.equal(puzzles.games[0].tree.startFen, '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1');
    assert.equal(puzzles.games[2].tree.root.children[0].ply, 2);
    assert.match(Written(puzzles), /^1\.\.\. h6 2\. Ra8\+ \{ \[%cal Ra1a8\] \} 2\.\.\. Kh7 \*$/m);
    const bad = ReadPgnFile(Data('bad-game.pgn'));
    assert.deepEqual(bad.games.map((game) => [game.number, game.line, game.headers.get('White')]), [[1, 1, 'Ann'], [3, 22, 'Eve']]);
    assert.deepEqual(bad.skipped, ['Game 2 (line 20): the move 5. Ke3 is not legal there']);
    for (const [text, skipped] of [
        ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', 'Game 1 (line 1): its starting position (FEN) is not valid: there are no pieces on the board'],
        ['1. e4 e5 (1... d5 2. exd5 Ke7) 2. Nf3 *', 'Game 1 (line 1): the move 2... Ke7 is not legal there'],
    ]) assert.deepEqual(ReadPgnFile(text), { games: [], skipped: [skipped] });
    assert.deepEqual(ReadPgnFile(' \n'), { games: [], skipped: [] });
});

test('tags with escapes come back as they were, and a new game gets the seven tags', () => {
    const [game] = ReadPgnFile(Data('escapes.pgn')).games;
    assert.equal(game.headers.get('Event'), 'The "Winter" Open');
    assert.equal(game.headers.get('Site'), 'C:\\Clubs\\North');
    const tree = new GameTree('6k1/5ppp/8/8/8/8/r4PPP/1R4K1 b - - 0 30');
    tree.play(tree.root, 'a2a8');
    assert.equal(WritePgn(tree, new Map([['White', 'Ann']])), [
        '[Event "?"]', '[Site "?"]', '[Date "????.??.??"]', '[Round "?"]', '[White "Ann"]', '[Black "?"]',
        '[Result "*"]', '[FEN "6k1/5ppp/8/8/8/8/r4PPP/1R4K1 b - - 0 30"]', '[SetUp "1"]', '', '30... Ra8 *', '',
    ].join('\n'));
});

test('a reviewed game: an eval and mark on each move it annotates, and drawn shapes written in', () => {
    const tree = new GameTree();
    let node = tree.root;
    for (const uci of ['e2e4', 'e7e5', 'd1h5', 'b8c6', 'f1c4', 'g8f6', 'h5f7']) node = tree.play(node, uci);
    const marks = { 3: { nags: [6], comment: '[%eval -0.05] Inaccuracy. Nf3 was best.' }, 6: { nags: [4], comment: '[%eval #1] Blunder. g6 was best.' } };
    const text = WritePgn(tree, new Map([['Result', '1-0']]), { annotate: (at) => marks[at.ply] ?? null });
    assert.equal(text.split('\n\n')[1], [
        '1. e4 e5 2. Qh5?! { [%eval -0.05] Inaccuracy. Nf3 was best. } 2... Nc6 3. Bc4',
        'Nf6?? { [%eval #1] Blunder. g6 was best. } 4. Qxf7# 1-0', '',
    ].join('\n'));
    assert.deepEqual(WithShapes(['A plan. [%clk 0:01:00]'], [{ color: 'red', from: 12, to: 28 }]), ['A plan. [%cal Re2e4] [%clk 0:01:00]']);
});
