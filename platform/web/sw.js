// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: it keeps the page's few files, so that the
// page, once loaded, starts again without a network, as an app installed
// on a phone does.
//
// Each file is asked of the network first and kept as it comes, so that a
// page put anew on the server is the one played (its files all of one
// build); only when the network does not answer is the kept one given.
// Nothing else is kept, and the page's address is never read: a query
// falls to the same page.
'use strict';

const KEPT = 'tav-page';
const FILES = [
  './', 'index.html', 'page.js', 'tav.js', 'tav.wasm', 'tav.data',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(KEPT).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(self.clients.claim());
});

function kept(url) {
  const scope = new URL('./', self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  return FILES.includes(name || './') ? (name || './') : null;
}

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  const url = new URL(e.request.url);
  const name = e.request.mode === 'navigate' ? './' : kept(url);
  if (name === null) return;
  const key = new URL(name, self.registration.scope).href;
  e.respondWith(fetch(e.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(KEPT).then((c) => c.put(key, copy));
    }
    return response;
  }).catch(() => caches.open(KEPT).then((c) => c.match(key)).then((r) => r || Response.error())));
});
