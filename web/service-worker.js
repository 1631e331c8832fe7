// Keeps the page working with no network: the files of one build, in a cache
// named after it. A new build is a new worker: it fetches its files whole,
// takes over at once and drops the caches of the builds before.
'use strict';

const kBuild = '@ROVOS_BUILD@';
const kCachePrefix = 'rovos-';
const kCache = kCachePrefix + kBuild;
const kFiles = [
  @ROVOS_CACHED_FILES@,
];

// From the server itself: a copy in the browser's HTTP cache may be older.
function fillCache() {
  const requests = kFiles.map((file) => new Request(file, {cache: 'reload'}));
  return caches.open(kCache).then((cache) => cache.addAll(requests));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fillCache().then(() => self.skipWaiting()));
});

// The browser or the user may delete the cache while the page runs: it is
// made again, so that the next start without network still finds it.
let refilling = null;
function keepCache() {
  refilling ??= caches.has(kCache)
      .then((kept) => (kept ? null : fillCache()))
      .catch((e) => console.warn('rovos: the cache could not be made again:', e))
      .finally(() => {
        refilling = null;
      });
  return refilling;
}

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names
          .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.waitUntil(keepCache());
  if (request.mode === 'navigate') {
    // The page itself from the server while there is one, so a new build is
    // there on the next visit; index.html names the build of every file it
    // asks for, and those of another build are not in this cache.
    event.respondWith(fetch(request, {cache: 'no-cache'})
        .catch(() => caches.match('index.html', {cacheName: kCache}))
        .then((response) => response || Response.error()));
    return;
  }
  event.respondWith(caches.match(request, {cacheName: kCache})
      .then((response) => response || fetch(request)));
});
