// The page audited by Lighthouse in Debian's Chromium, as a phone and as a
// desktop: accessibility, best practices and SEO in full. What the
// performance category reports for a canvas that draws all the time is
// printed, not asserted.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { chromium } from 'playwright-core';

import { startPage } from './support.mjs';

let site;
let profile;
let browser;
let port;
before(async () => {
  site = await startPage();
  // Lighthouse drives the browser over the DevTools port, which Chromium
  // names in its profile.
  profile = mkdtempSync(join(tmpdir(), 'vgademo-lighthouse-'));
  browser = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', args: ['--remote-debugging-port=0'] });
  port = Number(readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]);
});
after(async () => {
  await browser.close();
  await site.close();
  rmSync(profile, { recursive: true, force: true });
});

const kScored = ['accessibility', 'best-practices', 'seo'];

for (const [preset, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
  test(`Lighthouse (${preset}): accessibility, best practices and SEO at 1`, { timeout: 180_000 }, async (t) => {
    const { lhr } = await lighthouse(site.url, { port, output: 'json', logLevel: 'error', onlyCategories: [...kScored, 'performance'] }, config);
    for (const id of kScored) {
      const category = lhr.categories[id];
      const failing = category.auditRefs
        .map((ref) => lhr.audits[ref.id])
        .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== 'informative')
        .map((audit) => `${audit.id}: ${audit.title} ${JSON.stringify(audit.details?.items?.map((item) => [item.node?.snippet, item.node?.explanation]) ?? [])}`);
      assert.equal(category.score, 1, `${id} ${category.score}: ${failing.join('; ')}`);
    }
    const performance = lhr.categories.performance;
    const metrics = performance.auditRefs.filter((ref) => ref.weight > 0).map((ref) => lhr.audits[ref.id])
      .map((audit) => `${audit.id} ${audit.displayValue ?? audit.score}`);
    t.diagnostic(`performance ${performance.score}: ${metrics.join(', ')}`);
    if (lhr.runWarnings.length) t.diagnostic(`warnings: ${lhr.runWarnings.join(' | ')}`);
  });
}
