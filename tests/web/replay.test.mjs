// The page's deterministic mode against the native headless program on every
// recorded replay (tests/replay/NAME.args): the same report, the same pixels
// and palette.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { open, pageScreen, queryOf, repo, runNative, startPage, waitForReport, widen } from './support.mjs';

const replayDir = join(repo, 'tests/replay');
const replays = readdirSync(replayDir).filter((name) => name.endsWith('.args')).sort();

let site;
before(async () => {
  site = await startPage();
});
after(() => site.close());

test('there are replays to compare', () => assert.ok(replays.length >= 10));

for (const name of replays) {
  test(`replay ${name.replace(/\.args$/, '')}: the page's run is the native one`, async () => {
    const args = readFileSync(join(replayDir, name), 'utf8').split('\n').filter((line) => line !== '');
    const [native, { page, context, console }] = await Promise.all([runNative(args), open(site, queryOf(args))]);
    try {
      await waitForReport(page);
      const [report, screen] = await Promise.all([page.evaluate(() => window.vgademo.report), pageScreen(page)]);
      assert.deepEqual(report, native.report);
      assert.deepEqual(screen.palette.map((entry) => entry.map(widen)), native.screenshot.palette);
      // Compared whole, but reported by the first pixel that differs.
      const pixels = Array.from(native.screenshot.pixels);
      const first = screen.attributes.findIndex((a, i) => a !== pixels[i]);
      assert.equal(first, -1, `pixel (${first % 640}, ${Math.floor(first / 640)}) differs`);
      assert.deepEqual(console.filter((entry) => entry.type === 'error'), []);
    } finally {
      await context.close();
    }
  });
}
