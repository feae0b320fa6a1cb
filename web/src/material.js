// web/src/material.js: the material beside the board: the pieces each side has taken since the
// game's start, and the points by which the one ahead in material is ahead.
import { parseBoardFen } from 'chessops/fen';

// The usual count of a piece in pawns. The kings are never taken, and count for neither side.
const Values = { queen: 9, rook: 5, bishop: 3, knight: 3, pawn: 1 };
const Letters = { queen: 'q', rook: 'r', bishop: 'b', knight: 'n', pawn: 'p' };

// For each side ('w', 'b'): the pieces of the other side that are gone since the start (FENs
// the page wrote), as letters, the queens first; and how many points it is ahead now. A piece
// more than the other side had at the start was a pawn that promoted, and that pawn was not taken.
export function Material(startFen, fen) {
    const Count = (placement, color, role) => parseBoardFen(placement.split(' ')[0]).unwrap().pieces(color, role).size();
    const Roles = Object.keys(Values);
    const points = (color) => Roles.reduce((sum, role) => sum + Values[role] * Count(fen, color, role), 0);
    const side = (own, other) => {
        const gone = (role) => Count(startFen, other, role) - Count(fen, other, role);
        const promoted = Roles.reduce((sum, role) => sum + (role === 'pawn' ? 0 : Math.max(0, -gone(role))), 0);
        const taken = Roles.flatMap((role) =>
            Array(Math.max(0, gone(role) - (role === 'pawn' ? promoted : 0))).fill(Letters[role]));
        return { taken, ahead: Math.max(0, points(own) - points(other)) };
    };
    return { w: side('white', 'black'), b: side('black', 'white') };
}
