// Keeps MELVANDA working offline after one visit: the page, the program's module, the fonts, the
// clef pictures and the key sounds are cached when the service worker is installed and served
// from the cache from then on. A recording <name>.wav beside the page is asked of the server
// each time (it may have been added or removed) and kept for when the server cannot be reached.
// scripts/build-web.sh writes the list of files and the version (a hash of their contents).
'use strict';

const VERSION = '@VERSION@';
const FILES = ['./', ...@FILES@];
const CACHE = 'melvanda-' + VERSION;
const RECORDINGS = 'melvanda-recordings';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((keys) => Promise.all(keys.filter((key) => key !== CACHE && key !== RECORDINGS)
          .map((key) => caches.delete(key))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) {
    return;
  }
  if (url.pathname.endsWith('.wav')) {
    event.respondWith(fetch(request).then((response) => {
      const copy = response.clone();
      caches.open(RECORDINGS).then((cache) => (response.ok ? cache.put(request, copy)
                                                            : cache.delete(request)));
      return response;
    }, () => caches.open(RECORDINGS).then((cache) => cache.match(request))
        .then((cached) => cached || new Response('', {status: 404}))));
    return;
  }
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((cached) => cached || fetch(request)));
});
