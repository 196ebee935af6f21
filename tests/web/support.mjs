// What the page's browser tests share: the built page on a local server,
// Debian's Chromium, the native program to compare with, and PNG reading.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serve } from '../../scripts/serve.mjs';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.VGADEMO_PAGE_DIR ?? join(repo, 'build/web/page');
export const nativeProgram = process.env.VGADEMO_NATIVE ?? join(repo, 'build/gcc/vgademo');

export const kWidth = 640;
export const kHeight = 480;

// The page (or the bundle at `root`) on a local server and a browser to show
// it; `close` ends both.
export async function startPage(browserArgs = [], root = pageDir) {
  const server = await serve(root);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: browserArgs });
  const url = `http://localhost:${server.address().port}/`;
  return {
    url,
    browser,
    server,
    async close() {
      await browser.close();
      server.closeAllConnections();
      await new Promise((done) => server.close(() => done()));
    },
  };
}

// A page loaded at `query`, with what it wrote to the console and the
// errors it threw; `initScript` runs in it before the page's own scripts.
export async function open(site, query = '', contextOptions = {}, initScript = null) {
  const context = await site.browser.newContext({ viewport: { width: 1000, height: 800 }, ...contextOptions });
  const page = await context.newPage();
  if (initScript) await page.addInitScript(initScript);
  const console = [];
  page.on('console', (message) => console.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => console.push({ type: 'pageerror', text: error.message }));
  await page.goto(site.url + query);
  return { page, context, console };
}

// The console's errors and the page's exceptions.
export const errorsOf = (console) => console.filter((entry) => entry.type === 'error' || entry.type === 'pageerror');

export const waitForEffect = (page, effect) =>
  page.waitForFunction((e) => window.vgademo.effect === e, effect, { timeout: 10_000 });

export const waitForReport = (page, timeout = 30_000) =>
  page.waitForFunction(() => window.vgademo.report !== undefined, null, { timeout, polling: 50 });

// The place the window's scale rule gives the picture in an output of this
// many device pixels: filling it at 4:3, or at the largest whole scale for
// 'integer'; centred; an output smaller than the picture gets it scaled down.
export function scaleRule(width, height, scale = 'fill') {
  let w, h;
  if (scale === 'integer' && width >= kWidth && height >= kHeight) {
    const whole = Math.min(Math.floor(width / kWidth), Math.floor(height / kHeight));
    [w, h] = [kWidth * whole, kHeight * whole];
  } else if (width * kHeight <= height * kWidth) {
    [w, h] = [width, Math.floor((width * kHeight) / kWidth)];
  } else {
    [w, h] = [Math.floor((height * kWidth) / kHeight), height];
  }
  return { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h };
}

// Along one axis of the sharp fill, where each output pixel takes its colour
// from: the picture enlarged by nearest neighbour to the next whole multiple,
// sampled linearly at the output pixel's centre. [source, weight of the next
// source pixel in 0..1]; weight 0 where the output pixel lies within one
// source pixel.
export function fillTaps(output, size) {
  const step = Math.max(1, Math.ceil(output / size));
  const enlarged = step * size;
  const taps = [];
  for (let x = 0; x < output; ++x) {
    const centre = ((x + 0.5) * enlarged) / output - 0.5;  // in enlarged pixels
    const pixel = Math.floor(centre);
    if (centre <= 0) taps.push([0, 0]);
    else if (pixel >= enlarged - 1) taps.push([size - 1, 0]);
    else if (Math.floor((pixel + 1) / step) === Math.floor(pixel / step)) taps.push([Math.floor(pixel / step), 0]);
    else taps.push([Math.floor(pixel / step), centre - pixel]);
  }
  return taps;
}

// The canvas's place in device pixels, as the page laid it out.
export const canvasPlace = (page) =>
  page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const r = window.devicePixelRatio;
    return { x: Math.round(box.x * r), y: Math.round(box.y * r), width: Math.round(box.width * r), height: Math.round(box.height * r) };
  });

// A 6-bit channel as every picture of the program widens it.
export const widen = (v) => Math.floor((v * 255 + 31) / 63);

// An 8-bit PNG (greyscale, RGB, indexed, RGBA; not interlaced): its size,
// palette (for indexed) and pixels, `channels` bytes each.
export function readPng(bytes) {
  const channelsOf = { 0: 1, 2: 3, 3: 1, 6: 4 };
  let offset = 8;
  let header = null;
  let palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = [];
      for (let i = 0; i < body.length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  if (!header || header.depth !== 8 || header.interlace !== 0 || !(header.colour in channelsOf)) {
    throw new Error('not an 8-bit, non-interlaced PNG this reader knows');
  }
  const channels = channelsOf[header.colour];
  const stride = header.width * channels;
  const raw = inflateSync(Buffer.concat(data));
  const pixels = new Uint8Array(stride * header.height);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + i] = (row[i] + predicted) & 0xff;
    }
  }
  return { width: header.width, height: header.height, channels, palette, pixels };
}

// The native headless program's run of `args`: its status, its report
// (parsed) and its screenshot.
export function runNative(args) {
  const scratch = mkdtempSync(join(tmpdir(), 'vgademo-page-'));
  const shot = join(scratch, 'shot.png');
  return new Promise((done, fail) => {
    execFile(nativeProgram, [...args, '--report', '--screenshot', shot], (error, stdout, stderr) => {
      try {
        const status = error ? error.code : 0;
        if (typeof status !== 'number') throw error;
        done({ status, report: JSON.parse(stdout), stderr, screenshot: readPng(readFileSync(shot)) });
      } catch (problem) {
        fail(problem);
      } finally {
        rmSync(scratch, { recursive: true, force: true });
      }
    });
  });
}

// A command line as the page's query: "--name value" and "--name=value"
// become name=value, a lone "--name" name.
export function queryOf(args) {
  const items = [];
  for (let i = 0; i < args.length; ++i) {
    const name = args[i].replace(/^--/, '');
    const equals = name.indexOf('=');
    if (equals >= 0) {
      items.push(`${name.slice(0, equals)}=${encodeURIComponent(name.slice(equals + 1))}`);
    } else if (i + 1 < args.length && !args[i + 1].startsWith('--')) {
      items.push(`${name}=${encodeURIComponent(args[++i])}`);
    } else {
      items.push(name);
    }
  }
  return '?' + items.join('&');
}

// The page's screen now, its attributes as a plain array for comparing.
export const pageScreen = (page) =>
  page.evaluate(() => {
    const screen = window.vgademo.screen();
    return screen && { attributes: Array.from(screen.attributes), palette: screen.palette };
  });

// A phone held upright: 390x844 CSS pixels at 3 device pixels each, touch.
export const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
