// The native program's 1080p60 videos in Chromium's <video>: each loads,
// says its duration and size, and shows the run's last screen at its end.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { chromium } from 'playwright-core';

import { nativeProgram } from './support.mjs';

let browser;
let dir;
before(async () => {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  dir = mkdtempSync(join(tmpdir(), 'vgademo-video-'));
});
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

// Effect 2's fans for a few classic seconds.
const kRun = ['--headless', '--keys', '2:a', '--max-polls', '700'];

for (const [extension, type] of [['mp4', 'video/mp4'], ['webm', 'video/webm']]) {
  test(`a 1080p60 ${extension} plays in Chromium`, async () => {
    const file = join(dir, `run.${extension}`);
    execFileSync(nativeProgram, [...kRun, '--record', file], { stdio: ['ignore', 'ignore', 'pipe'] });
    const frames = Number(
      execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0', '-show_entries',
        'stream=nb_read_frames', '-of', 'default=nw=1:nk=1', file]).toString());
    assert.ok(frames > 60, `${frames} frames`);

    const page = await browser.newPage();
    await page.setContent('<video muted></video><canvas width="1920" height="1080"></canvas>');
    const shown = await page.evaluate(async ([bytes, mime]) => {
      const video = document.querySelector('video');
      const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
      const failed = new Promise((_, reject) => video.addEventListener('error', () => reject(new Error(
        `the video did not load: ${video.error?.message}`))));
      const loaded = new Promise((resolve) => video.addEventListener('loadeddata', resolve, { once: true }));
      video.src = URL.createObjectURL(new Blob([data], { type: mime }));
      await Promise.race([loaded, failed]);
      // The last frame, decoded and drawn: the picture between its borders.
      const seeked = new Promise((resolve) => video.addEventListener('seeked', resolve, { once: true }));
      video.currentTime = video.duration - 0.001;
      await Promise.race([seeked, failed]);
      const context = document.querySelector('canvas').getContext('2d');
      context.drawImage(video, 0, 0);
      const pixels = context.getImageData(0, 0, 1920, 1080).data;
      let border = 0;
      const colours = new Set();
      for (let y = 0; y < 1080; y += 4) {
        for (let x = 0; x < 1920; x += 4) {
          const i = (y * 1920 + x) * 4;
          const bright = pixels[i] + pixels[i + 1] + pixels[i + 2];
          if (x < 240 || x >= 1680) border = Math.max(border, bright);
          else colours.add((pixels[i] >> 5) << 6 | (pixels[i + 1] >> 5) << 3 | pixels[i + 2] >> 5);
        }
      }
      return { duration: video.duration, width: video.videoWidth, height: video.videoHeight, border, colours: colours.size };
    }, [readFileSync(file).toString('base64'), type]);
    await page.close();

    assert.equal(shown.width, 1920);
    assert.equal(shown.height, 1080);
    assert.ok(Math.abs(shown.duration - frames / 60) <= 1 / 60, `duration ${shown.duration} for ${frames} frames`);
    assert.ok(shown.border < 30, `the borders are black (brightest ${shown.border})`);
    assert.ok(shown.colours >= 4, `the picture shows its colours (${shown.colours})`);
  });
}
