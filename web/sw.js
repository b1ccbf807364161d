// Keeps a copy of the site so the game opens and plays offline once it has been loaded.
//
// Network first: while online every file comes fresh from the server (its HTTP validators keep
// that cheap) and replaces its cached copy, so a new build reaches the player on the next load
// and the offline copy is always the last set that was played. Offline, the cached copy answers.
// CACHE names this layout; raising it drops every older cache at activation.
'use strict';

const CACHE = 'selva-site-2';
const SITE = [
  './',
  'index.html',
  'selva.js',
  'selva.wasm',
  'selva.data',
  'selva-synth.js',
  'selva-synth.wasm',
  'manifest.webmanifest',
  'icons/icon-192.png',
  'icons/icon-512.png',
];

// The page's address without its query string: `?seed=7` and `?lang=pt` are the same page.
function cacheKey(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  return url.href;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // One missing file must not cost the others their offline copy.
    await Promise.all(SITE.map(async (path) => {
      const request = new Request(path, { cache: 'no-cache' });
      try {
        const response = await fetch(request);
        if (response.ok) await cache.put(cacheKey(request), response);
        else console.log(`Offline copy: ${path} answered ${response.status}`);
      } catch (e) {
        console.log(`Offline copy: ${path} failed: ${e}`);
      }
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('selva-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const key = request.mode === 'navigate' ? cacheKey(new Request('./')) : cacheKey(request);
    try {
      const response = await fetch(request);
      // Whole answers only: a partial (206) or failed one would spoil the offline copy.
      if (response.status === 200) event.waitUntil(cache.put(key, response.clone()));
      return response;
    } catch (e) {
      const cached = await cache.match(key);
      if (cached) return cached;
      throw e;
    }
  })());
});
