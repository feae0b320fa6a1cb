// web/src/offline.js: registers the page's service worker (sw.js, which
// web/tools/service-worker-writer.mjs writes at build time), which keeps the page and the
// engine for use offline. A page that has one asks the server for a newer build at each visit.
export async function KeepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    let registration;
    try {
        registration = await navigator.serviceWorker.register('sw.js');
    } catch (error) {
        console.info(`The page will not work offline: ${error.message}`);
        return;
    }
    // Offline the check fails, and the kept build stays.
    if (registration.active) registration.update().catch(() => {});
}
