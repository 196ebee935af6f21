// The page offline: every file of one build, cached together under that
// build's name when this worker installs. The build stamps its name and its
// files in here, so a new build is a new worker, which caches the new files
// whole before it takes over and then deletes every older build's cache.
// Online, the server's files come first, so one load never mixes builds;
// with no network, the cache holds exactly one build.
'use strict';
const kCache = 'vgademo-@VGADEMO_BUILD@';
const kFiles = ['./', @VGADEMO_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // From the server, never from the browser's cache of an older build.
    await cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('vgademo-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    try {
      return await fetch(request);
    } catch (offline) {
      // The page at any query is the one page.
      const cached = await caches.match(request.mode === 'navigate' ? './' : request, { cacheName: kCache, ignoreSearch: true });
      if (cached) return cached;
      throw offline;
    }
  })());
});
