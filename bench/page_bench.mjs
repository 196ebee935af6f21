// The page's figures in Debian's Chromium (scripts/bench_page.sh runs it):
// unpaced polls per second against the native headless program, the main
// thread's busy share at classic speed, the transfer size gzip-compressed,
// and the time from load to the first picture.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { nativeProgram, open, pageDir, queryOf, startPage, waitForReport } from '../tests/web/support.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const site = await startPage();
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

// The native program's polls per second on the same run.
function nativeRate(args, polls) {
  const start = process.hrtime.bigint();
  execFileSync(nativeProgram, [...args, '--max-polls', String(polls)]);
  return polls / seconds(start);
}

// Unpaced: ?speed=max for a while, each effect for 2 s of classic time, then
// Escape; the native program makes the same number of polls of the same
// headless run.
{
  const rates = [];
  for (let i = 0; i < 3; ++i) {
    const { page, context } = await open(site, '?speed=max&cycle=2');
    await page.waitForFunction(() => window.vgademo.frames > 0);
    const start = await page.evaluate(() => performance.now());
    await page.waitForTimeout(8000);
    await page.keyboard.press('Escape');
    await waitForReport(page);
    const { polls, elapsed } = await page.evaluate((from) => ({ polls: window.vgademo.report.polls, elapsed: (performance.now() - from) / 1000 }), start);
    const native = nativeRate(['--headless', '--cycle', '2'], polls);
    rates.push([polls / elapsed, native]);
    await context.close();
  }
  const [pageRate, nativeRateFound] = [median(rates.map((r) => r[0])), median(rates.map((r) => r[1]))];
  console.log(`speed=max: ${(pageRate / 1e6).toFixed(2)} M polls/s, native headless ${(nativeRateFound / 1e6).toFixed(2)} M polls/s: ${(pageRate / nativeRateFound).toFixed(2)}x`);
}

// The deterministic mode on the cycle of the twelve effects, as cross.sh
// times the other builds.
{
  const keys = Array.from({ length: 11 }, (_, i) => `${(i + 1) * 500000}:a`).join(',');
  const args = ['--headless', '--polls-per-hundredth', '50', '--keys', keys];
  const rates = [];
  for (let i = 0; i < 3; ++i) {
    const { page, context } = await open(site, queryOf([...args, '--max-polls', '6000000']));
    await waitForReport(page, 120_000);
    const elapsed = await page.evaluate(() => (performance.now() - performance.getEntriesByName('vgademo-first-picture')[0].startTime) / 1000);
    rates.push([6e6 / elapsed, nativeRate(args, 6e6)]);
    await context.close();
  }
  const [pageRate, nativeRateFound] = [median(rates.map((r) => r[0])), median(rates.map((r) => r[1]))];
  console.log(`headless cycle: ${(pageRate / 1e6).toFixed(2)} M polls/s, native ${(nativeRateFound / 1e6).toFixed(2)} M polls/s: ${(pageRate / nativeRateFound).toFixed(2)}x`);
}

// Classic speed: the main thread's busy share on each effect, 4 s each after
// a second to settle, filled (1000x750 in a 1000x800 viewport: the canvas
// holds the picture at 2x) and at whole multiples (640x480, 1x).
for (const scale of ['fill', 'integer']) {
  const shares = [];
  for (let effect = 1; effect <= 12; ++effect) {
    const { page, context } = await open(site, `?start=${effect}&scale=${scale}`);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    await page.waitForTimeout(1000);
    const before = await metric();
    await page.waitForTimeout(4000);
    const now = await metric();
    shares.push((now.TaskDuration - before.TaskDuration) / (now.Timestamp - before.Timestamp));
    await context.close();
  }
  const mean = shares.reduce((a, b) => a + b, 0) / shares.length;
  console.log(`classic speed busy, ${scale}: mean ${(mean * 100).toFixed(1)} % of a core, effects ${shares.map((s) => (s * 100).toFixed(1)).join(' ')} %`);
}

// What a visit transfers, each file gzip-compressed at level 9.
{
  let raw = 0;
  let compressed = 0;
  for (const file of ['index.html', 'page.css', 'page.js', 'vgademo.js', 'vgademo.wasm']) {
    const bytes = readFileSync(join(pageDir, file));
    raw += bytes.length;
    compressed += gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`transfer: ${(compressed / 1024).toFixed(1)} KB gzip-compressed (${(raw / 1024).toFixed(1)} KB raw)`);
}

// From navigation to the first picture, on a fresh context each time.
{
  const times = [];
  for (let i = 0; i < 15; ++i) {
    const { page, context } = await open(site);
    await page.waitForFunction(() => window.vgademo.frames > 0);
    times.push(await page.evaluate(() => performance.getEntriesByName('vgademo-first-picture')[0].startTime));
    await context.close();
  }
  console.log(`load to first picture: median ${median(times).toFixed(0)} ms (${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)} ms)`);
}

await site.close();
