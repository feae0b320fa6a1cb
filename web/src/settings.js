// web/src/settings.js: what a person chose, kept in localStorage so that the page opens as they
// left it: the level, the time control, the side, the board's orientation, the scheme, the
// sounds and the engine's lines shown. Form controls are bound by id; values that no longer fit fall back to the defaults.

const Key = 'kelvara.settings';

const Defaults = {
    side: 'w',
    level: 'full',
    'time-kind': 'move',
    'move-seconds': '1',
    'clock-minutes': '3',
    increment: '2',
    scheme: 'auto',
    sounds: false,
    orientation: 'w',
    lines: '1',
};

export function LoadSettings() {
    let stored = {};
    try {
        stored = JSON.parse(localStorage.getItem(Key) ?? '{}') ?? {};
    } catch {
        // A broken entry is dropped: the defaults stand.
    }
    const settings = { ...Defaults };
    for (const key of Object.keys(Defaults)) {
        if (typeof stored[key] === typeof Defaults[key]) settings[key] = stored[key];
    }
    return settings;
}

export function SaveSettings(settings) {
    try {
        localStorage.setItem(Key, JSON.stringify(settings));
    } catch {
        // Storage may be full or refused (a private window): the settings last the visit.
    }
}

// Sets each form control named by a setting's key from the settings; onChange(key, value)
// follows each change a person makes.
export function BindSettings(settings, onChange) {
    for (const key of Object.keys(Defaults)) {
        const control = document.getElementById(key);
        if (!control) continue;
        const property = control.type === 'checkbox' ? 'checked' : 'value';
        control[property] = settings[key];
        // A stored value the control does not offer (an option since removed) gives way.
        if (control[property] !== settings[key]) settings[key] = control[property];
        control.addEventListener('change', () => onChange(key, control[property]));
    }
}
