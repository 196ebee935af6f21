// The page installed and offline: its manifest makes it installable, it runs
// with no network after one visit, a new build replaces the old one's cache
// whole, the bundle runs from any folder of a static server, and a browser
// that refuses a service worker or a wake lock runs it all the same.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gunzipSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { errorsOf, kPhone, open, pageDir, readPng, repo, startPage, waitForEffect, waitForReport } from './support.mjs';

const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10_000 });
const stopServer = (site) => {
  site.server.closeAllConnections();
  return new Promise((done) => site.server.close(() => done()));
};
// The files the bundle's service worker caches, and its cache's name.
const workerOf = (dir) => {
  const worker = readFileSync(join(dir, 'sw.js'), 'utf8');
  return {
    cache: worker.match(/const kCache = '([^']+)'/)[1],
    files: [...worker.match(/const kFiles = \[([^\]]*)\]/)[1].matchAll(/'([^']+)'/g)].map((m) => m[1]),
  };
};
const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
// Each file as the page gets it now, through its service worker.
const fetchedDigests = (page, files) => page.evaluate(async (names) => {
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  return Promise.all(names.map(async (name) => hex(await crypto.subtle.digest('SHA-256', await (await fetch(name)).arrayBuffer()))));
}, files);
// A copy of the bundle to change and serve on its own.
const scratch = [];
const copyBundle = (below = '') => {
  const root = mkdtempSync(join(tmpdir(), 'vgademo-bundle-'));
  scratch.push(root);
  cpSync(pageDir, join(root, below), { recursive: true });
  return root;
};

let site;
before(async () => {
  site = await startPage();
});
after(async () => {
  await site.close();
  for (const dir of scratch) rmSync(dir, { recursive: true, force: true });
});

test('Chromium finds the page installable, full screen, landscape and black, with the program\'s icons', async () => {
  // A profile of its own: nothing installs from a private one.
  const profile = mkdtempSync(join(tmpdir(), 'vgademo-profile-'));
  scratch.push(profile);
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', ...kPhone });
  const console = [];
  try {
    const page = context.pages()[0] ?? await context.newPage();
    page.on('console', (message) => console.push({ type: message.type(), text: message.text() }));
    await page.goto(site.url);
    await waitForEffect(page, 1);
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const data = JSON.parse(manifest.data);
    assert.deepEqual([data.display, data.orientation, data.theme_color, data.background_color], ['fullscreen', 'landscape', '#000000', '#000000']);
    for (const icon of data.icons) {
      const png = readPng(readFileSync(join(pageDir, icon.src)));
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
      assert.deepEqual(readFileSync(join(pageDir, icon.src)), readFileSync(join(repo, `packaging/icons/${icon.sizes}/apps/vgademo.png`)));
    }
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('after one visit the page opens and runs with no network, reloaded and at another query', async () => {
  const own = await startPage();
  const { page, context, console } = await open(own, '', kPhone);
  try {
    await controlled(page);
    await stopServer(own);
    for (const go of [() => page.reload(), () => page.goto(`${own.url}?speed=2`)]) {
      await go();
      await waitForEffect(page, 1);
      await page.touchscreen.tap(195, 422);
      await waitForEffect(page, 2);
    }
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
    await own.close();
  }
});

test('a new build replaces the old one\'s cache whole: offline, every file is the new build\'s', async () => {
  const root = copyBundle();
  const own = await startPage([], root);
  const { page, context, console } = await open(own, '', kPhone);
  try {
    await controlled(page);
    const caches = () => page.evaluate(() => caches.keys());
    assert.deepEqual(await caches(), [workerOf(root).cache]);
    // Build B: every file of the program and the page changed, the wasm by
    // a custom section at its end, and the worker stamped as a build does.
    for (const file of ['index.html', 'page.css']) appendFileSync(join(root, file), file.endsWith('.html') ? '<!-- B -->\n' : '/* B */\n');
    for (const file of ['page.js', 'vgademo.js']) appendFileSync(join(root, file), '// B\n');
    appendFileSync(join(root, 'vgademo.wasm'), Buffer.from([0, 2, 1, 0x42]));
    execFileSync('cmake', [`-DPAGE_DIR=${root}`, `-DWORKER=${join(repo, 'web/sw.js')}`, '-DGZIP=gzip', '-P', join(repo, 'cmake/page-bundle.cmake')]);
    const build = workerOf(root);
    await page.reload();
    await waitForEffect(page, 1);
    for (let tries = 0; JSON.stringify(await caches()) !== JSON.stringify([build.cache]); ++tries) {
      assert.ok(tries < 100, `caches ${JSON.stringify(await caches())}, not only ${build.cache}`);
      await page.waitForTimeout(100);
    }
    await stopServer(own);
    await page.reload();
    await waitForEffect(page, 1);
    const expected = build.files.map((file) => sha(readFileSync(join(root, file === './' ? 'index.html' : file))));
    assert.deepEqual(await fetchedDigests(page, build.files), expected);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
    await own.close();
  }
});

test('the bundle runs from any folder of a static server, its large files beside their gzip copies', async () => {
  const root = copyBundle('demo');
  const own = await startPage([], root);
  const { page, context, console } = await open(own, 'demo/?speed=2', kPhone);
  try {
    await waitForEffect(page, 1);
    await controlled(page);
    assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.ready).scope), `${own.url}demo/`);
    const files = readdirSync(pageDir);
    const packed = files.filter((file) => file.endsWith('.gz'));
    assert.ok(packed.includes('vgademo.wasm.gz'), files.join(' '));
    for (const file of packed) {
      const plain = readFileSync(join(pageDir, file.slice(0, -3)));
      assert.deepEqual(gunzipSync(readFileSync(join(pageDir, file))), plain, file);
    }
    // The worker caches every file but itself and the gzip copies.
    assert.deepEqual(workerOf(pageDir).files.slice(1).sort(), files.filter((file) => file !== 'sw.js' && !file.endsWith('.gz')).sort());
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
    await own.close();
  }
});

test('a browser that has or allows no service worker or wake lock runs the page online all the same', async () => {
  const refusals = [
    ['service workers blocked', { serviceWorkers: 'block' }, null],
    ['no service workers', {}, () => { delete Navigator.prototype.serviceWorker; }],
    ['service worker refused', {}, () => {
      ServiceWorkerContainer.prototype.register = () => Promise.reject(new DOMException('refused', 'SecurityError'));
    }],
    ['no wake lock', {}, () => { delete Navigator.prototype.wakeLock; }],
    ['wake lock refused', {}, () => {
      WakeLock.prototype.request = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
    }],
  ];
  for (const [name, options, refuse] of refusals) {
    const { page, context, console } = await open(site, '', { ...kPhone, ...options }, refuse);
    try {
      await waitForEffect(page, 1);
      await page.touchscreen.tap(195, 422);
      await waitForEffect(page, 2);
      await page.getByRole('button', { name: 'End' }).tap();
      await waitForReport(page, 5000);
      assert.deepEqual(errorsOf(console), [], name);
    } finally {
      await context.close();
    }
  }
});
