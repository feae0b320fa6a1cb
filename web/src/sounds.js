// web/src/sounds.js: a short tone for a move and a lower one for a capture or check, made by
// WebAudio on the spot, so the page ships no sound files. Off until a person turns them on;
// the audio context starts at a person's gesture, as browsers ask.

let context = null;

// Called from a click or key handler, where the browser lets audio start.
export function WakeSounds() {
    if (!context) context = new AudioContext();
    else if (context.state === 'suspended') context.resume();
}

export function PlayMoveSound(move) {
    if (!context || context.state !== 'running') return;
    const strong = move.capture || /[+#]/.test(move.san);
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = 'triangle';
    oscillator.frequency.value = strong ? 330 : 660;
    const now = context.currentTime;
    gain.gain.setValueAtTime(0.2, now);
    gain.gain.exponentialRampToValueAtTime(0.001, now + 0.09);
    oscillator.connect(gain).connect(context.destination);
    oscillator.start(now);
    oscillator.stop(now + 0.1);
}
