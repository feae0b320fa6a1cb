// web/src/play.js: what a game against Kelvara is made of: the person's side, the game's tags,
// and the limits of the engine's search for each of its moves, from the level and the time
// control.
import { LevelLimits } from './levels.js';

export const SideName = (side) => (side === 'w' ? 'White' : 'Black');

export function PersonSide(settings) {
    return settings.side === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : settings.side;
}

// The clock's minutes a side and seconds of increment a move, as the settings give them.
export function ClockSettings(settings) {
    return {
        minutes: Math.max(0, Number(settings['clock-minutes']) || 0),
        increment: Math.max(0, Number(settings.increment) || 0),
    };
}

export function GameHeaders(settings, person) {
    const clock = settings['time-kind'] === 'clock';
    const { minutes, increment } = ClockSettings(settings);
    return new Map([
        ['Event', 'Game against Kelvara'],
        ['Site', '?'],
        ['Date', new Date().toISOString().slice(0, 10).replaceAll('-', '.')],
        ['Round', '?'],
        ['White', person === 'w' ? 'Player' : 'Kelvara'],
        ['Black', person === 'b' ? 'Player' : 'Kelvara'],
        ['Result', '*'],
        ['TimeControl', clock ? `${Math.round(minutes * 60)}+${increment}` : `1/${settings['move-seconds']}`],
    ]);
}

// The level's limit, and a time a move where the game has no clock.
export function GameLimits(settings) {
    const level = LevelLimits(settings.level);
    if (settings['time-kind'] === 'clock') return level;
    return { ...level, movetime: Math.max(10, Math.round(Number(settings['move-seconds']) * 1000) || 1000) };
}

// The limits of the engine's next move: the game's, and the clock's times as they are now.
export function MoveLimits(play) {
    const clock = play.clock;
    if (!clock) return play.limits;
    return {
        ...play.limits,
        wtime: Math.max(0, clock.timeLeft('w')),
        btime: Math.max(0, clock.timeLeft('b')),
        winc: clock.incrementMs,
        binc: clock.incrementMs,
    };
}
