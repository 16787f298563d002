// The page's service worker: every file of one build kept in a cache named by that build's
// content, so the page starts and plays with no network after one visit. Its first lines (BUILD,
// the build's hash, and FILES, each file's SHA-256) are written by web/stamp_worker.cmake when
// the page is put together; a new build is a new worker.
//
// One worker serves one build: it answers the page's files from its own cache only, and fills
// that cache only with files whose content is the build's (a server halfway through an upload
// fails the install, which the browser tries again later). A new build installs beside the
// running one and waits until no page of the old build is open; the next page to start is the
// new build's, whole. So no page runs a mix of two builds' files.
'use strict';

const CACHE_PREFIX = 'tamsor-';
const CACHE = CACHE_PREFIX + BUILD;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fill() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.entries(FILES).map(async ([name, sum]) => {
      // Past the browser's HTTP cache, which may still hold an older build's file.
      const response = await fetch(new Request(name, {cache: 'reload'}));
      if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
      const body = await response.arrayBuffer();
      const got = hex(await crypto.subtle.digest('SHA-256', body));
      if (got !== sum) throw new Error(`${name} is not the file of build ${BUILD}`);
      const headers = new Headers(response.headers);
      await cache.put(name, new Response(body, {status: 200, headers}));
    }));
  } catch (e) {
    await caches.delete(CACHE);
    throw e;
  }
}

self.addEventListener('install', (event) => event.waitUntil(fill()));

// The build before this one is no longer needed by any page once this one is active.
self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys()) {
    if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
  }
  await self.clients.claim();
})()));

// The page's own files come from this build's cache; anything else goes to the network as
// without a worker. The page itself is index.html whatever the address's query says.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(name)) || fetch(request);
  })());
});
