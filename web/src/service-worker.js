// web/src/service-worker.js: keeps the page and the engine for use offline.
// web/tools/service-worker-writer.mjs writes the build's files (Files) and a hash of their
// content (Build) in front of it, into sw.js. Each build has a cache of its own, filled whole
// at install; the page's requests go to the network and fall back to that cache, so that
// online the page and the engine come from the server as one build, and offline from the
// cache as one build. A new build's worker takes over at once and deletes the caches of the
// older ones.
const CacheName = `kelvara-${Build}`;

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CacheName);
        await cache.addAll(Files);
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith('kelvara-') && name !== CacheName) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const { request } = event;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith((async () => {
        try {
            return await fetch(request);
        } catch (error) {
            const cache = await caches.open(CacheName);
            // Every address of the page is the page.
            const key = request.mode === 'navigate' ? './' : request;
            const kept = await cache.match(key, { ignoreSearch: true });
            if (kept) return kept;
            throw error;
        }
    })());
});
