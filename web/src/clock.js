// web/src/clock.js: a game's chess clock: the time left to each side, the increment added after
// each move, and the flag, which falls the moment the side to move has no time left, whoever
// that side is.

const TickMs = 100;

export class Clock {
    // times: {w, b} in milliseconds; onFlag(side) once a side's time is out; onTick() on every
    // tick, to show the times.
    constructor({ w, b, incrementMs }, { onFlag, onTick }) {
        this.left = { w, b };
        this.incrementMs = incrementMs;
        this.onFlag = onFlag;
        this.onTick = onTick;
        this.side = null;
        this.since = 0;
        this.timer = 0;
    }

    // The side's time left now, in milliseconds.
    timeLeft(side) {
        const running = side === this.side ? performance.now() - this.since : 0;
        return this.left[side] - running;
    }

    // Starts the side's time, as at the start of the game.
    start(side) {
        this.side = side;
        this.since = performance.now();
        clearInterval(this.timer);
        this.timer = setInterval(() => this.tick(), TickMs);
        this.onTick();
    }

    // The side to move has moved: its time stops, the increment is added, the other side's runs.
    press() {
        const side = this.side;
        this.left[side] = this.timeLeft(side) + this.incrementMs;
        this.start(side === 'w' ? 'b' : 'w');
    }

    stop() {
        if (this.side) this.left[this.side] = this.timeLeft(this.side);
        this.side = null;
        clearInterval(this.timer);
        this.onTick();
    }

    tick() {
        const side = this.side;
        if (side && this.timeLeft(side) <= 0) {
            this.stop();
            this.left[side] = 0;
            this.onFlag(side);
        }
        this.onTick();
    }
}

// 2:05, or 0:09.4 under ten seconds, where each tenth counts.
export function ClockText(ms) {
    if (ms <= 0) return '0:00';
    if (ms < 10000) return `0:0${(Math.floor(ms / 100) / 10).toFixed(1)}`;
    const seconds = Math.ceil(ms / 1000);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}
