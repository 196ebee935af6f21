// Replays on the page: a run saved as a download (?save-run=NAME) plays back
// natively to the same end; a replay beside the page (?play=NAME) or dropped
// on it plays to the native run's end; a damaged replay, or a name that is
// no file beside the page, is refused before any run starts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { nativeProgram, open, pageScreen, runNative, startPage, waitForReport } from './support.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'vgademo-saved-run-'));

let site;
before(async () => {
  site = await startPage();
});
after(async () => {
  await site.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The page's run against the native one: the same report and pixels.
async function expectNativeRun(page, native) {
  await waitForReport(page);
  const [report, screen] = await Promise.all([page.evaluate(() => window.vgademo.report), pageScreen(page)]);
  assert.deepEqual(report, native.report);
  assert.deepEqual(screen.attributes, Array.from(native.screenshot.pixels));
}

// A headless run saved natively: the replay's path and text.
function savedNatively(name, args) {
  const path = join(scratch, name);
  execFileSync(nativeProgram, [...args, '--save-run', path]);
  return { path, text: readFileSync(path, 'utf8') };
}

test('a run on the page saved as a download plays back natively to the same report and screen', async () => {
  const { page, context } = await open(site, '?save-run=tonight.replay&speed=max');
  try {
    await page.waitForFunction(() => window.vgademo.frames > 5);
    await page.keyboard.press('a');
    await page.waitForTimeout(300);
    await page.keyboard.press('F3');
    await page.waitForTimeout(300);
    const download = page.waitForEvent('download');
    await page.keyboard.press('Escape');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'tonight.replay');
    const path = join(scratch, 'tonight.replay');
    await saved.saveAs(path);
    assert.equal(readFileSync(path, 'utf8'), await page.evaluate(() => window.vgademo.savedRun));
    const native = await runNative(['--headless', '--play', path]);
    assert.equal(native.status, 0);
    await expectNativeRun(page, native);
    assert.equal(native.report.end, 'escape');
  } finally {
    await context.close();
  }
});

test('a replay beside the page, and one dropped on it, play to the native run', async () => {
  const args = ['--headless', '--keys', '40:a,900:f4,2000:up', '--polls-per-hundredth', '9', '--max-polls', '6000'];
  const replay = savedNatively('beside.replay', args);
  const native = await runNative(args);
  const { page, context } = await open(site, '');
  try {
    await context.route('**/beside.replay', (route) => route.fulfill({ body: replay.text, contentType: 'text/plain' }));
    await page.goto(site.url + '?play=beside.replay&speed=max');
    await expectNativeRun(page, native);

    await page.goto(site.url);
    const dropped = await page.evaluateHandle((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'dropped.replay', { type: 'text/plain' }));
      return transfer;
    }, replay.text);
    await Promise.all([page.waitForURL(/play=chosen%3Adropped\.replay/), page.dispatchEvent('body', 'drop', { dataTransfer: dropped })]);
    await expectNativeRun(page, native);
  } finally {
    await context.close();
  }
});

test('a damaged replay, a missing one and a name that is no file beside the page are refused, no run starts', async () => {
  const { text } = savedNatively('whole.replay', ['--headless', '--keys', '5:a,60:esc']);
  const cases = [
    ['cut.replay', text.slice(0, text.length - 20), /^vgademo: replay cut\.replay: line \d+: .*cut short/],
    ['missing.replay', null, /could not be loaded \(HTTP 404\)/],
    ['../whole.replay', null, /names a file beside the page/],
    ['https://example.com/run.replay', null, /names a file beside the page/],
  ];
  for (const [name, body, message] of cases) {
    const { page, context } = await open(site, '');
    try {
      if (body !== null) await context.route(`**/${name}`, (route) => route.fulfill({ body, contentType: 'text/plain' }));
      await page.goto(site.url + '?play=' + encodeURIComponent(name));
      await page.waitForFunction(() => window.vgademo.error !== undefined, null, { timeout: 10_000 });
      assert.match(await page.evaluate(() => window.vgademo.error), message, name);
      assert.equal(await page.evaluate(() => window.vgademo.frames), 0, name);
    } finally {
      await context.close();
    }
  }
});
