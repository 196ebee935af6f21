// The page in Debian's Chromium: it loads cleanly and shows effect 1 sharp at
// the window's scale rule, follows resizes, takes the browser's keys as the
// window does, refuses bad queries, and draws nothing in the background.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { canvasPlace, errorsOf, fillTaps, kHeight, kWidth, open, pageScreen, readPng, repo, scaleRule, startPage, waitForReport, widen } from './support.mjs';

const shots = process.env.VGADEMO_SCREENSHOT_DIR ?? join(repo, 'build/web/screenshots');
mkdirSync(shots, { recursive: true });

// The 16 colours of the default palette, as "r,g,b".
const kDefaultColours = new Set(
  [[0, 0, 0], [0, 0, 42], [0, 42, 0], [0, 42, 42], [42, 0, 0], [42, 0, 42], [42, 21, 0], [42, 42, 42], [21, 21, 21],
   [21, 21, 63], [21, 63, 21], [21, 63, 63], [63, 21, 21], [63, 21, 63], [63, 63, 21], [63, 63, 63]]
    .map((c) => c.map(widen).join(',')));

let site;
before(async () => {
  site = await startPage();
});
after(() => site.close());

const framesOf = (page) => page.evaluate(() => window.vgademo.frames);

// Whether a device pixel lies under the control bar, which shows
// over a corner at first and while the mouse moves.
async function buttonArea(page) {
  const box = await page.evaluate(() => {
    const b = document.getElementById('controls').getBoundingClientRect();
    const r = window.devicePixelRatio;
    return [b.left * r, b.top * r, b.right * r, b.bottom * r];
  });
  return (x, y) => x >= box[0] - 1 && x <= box[2] + 1 && y >= box[1] - 1 && y <= box[3] + 1;
}

// The page's screenshot in device pixels: a colour at each point.
async function screenshot(page, name) {
  const bytes = await page.screenshot();
  writeFileSync(join(shots, name), bytes);
  const png = readPng(bytes);
  return {
    ...png,
    at(x, y) {
      const i = (y * png.width + x) * png.channels;
      return `${png.pixels[i]},${png.pixels[i + 1]},${png.pixels[i + 2]}`;
    },
  };
}

test('the page loads with no console error and shows effect 1 within two seconds, sharp, at the scale rule', async () => {
  const { page, context, console } = await open(site, '', { viewport: { width: 1300, height: 960 } });
  try {
    // Effect 1 draws on a cleared screen: its colours within two seconds.
    const start = Date.now();
    await page.waitForFunction(() => {
      const screen = window.vgademo.frames > 0 && window.vgademo.screen();
      return screen && new Set(screen.attributes).size >= 4;
    }, null, { timeout: 2000, polling: 20 });
    // The canvas shows the screen at the next frame.
    const frames = await framesOf(page);
    await page.waitForFunction((before) => window.vgademo.frames > before + 1, frames);
    const place = await canvasPlace(page);
    assert.deepEqual(place, scaleRule(1300, 960));  // filled at 2, centred
    const shot = await screenshot(page, 'running.png');
    assert.ok(Date.now() - start < 2500);
    const button = await buttonArea(page);
    const seen = new Set();
    for (let y = 0; y < shot.height; ++y) {
      for (let x = 0; x < shot.width; ++x) {
        const colour = shot.at(x, y);
        const inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
        if (!inside) {
          if (!button(x, y)) assert.equal(colour, '0,0,0', `border at (${x}, ${y})`);
          continue;
        }
        if (button(x, y)) continue;
        assert.ok(kDefaultColours.has(colour), `(${x}, ${y}) is ${colour}, no colour of the palette`);
        // Each picture pixel is a 2x2 block of one colour.
        const [bx, by] = [place.x + ((x - place.x) & ~1), place.y + ((y - place.y) & ~1)];
        assert.equal(colour, shot.at(bx, by), `(${x}, ${y}) differs from its block`);
        seen.add(colour);
      }
    }
    assert.ok(seen.size >= 4, `effect 1 shows its colours: ${[...seen].join(' ')}`);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('on a high-DPI screen each picture pixel is a block of device pixels in its palette colour', async () => {
  const { page, context } = await open(site, '?headless&max-polls=20000&scale=integer', {
    viewport: { width: 700, height: 500 },
    deviceScaleFactor: 2,
  });
  try {
    await waitForReport(page);
    const place = await canvasPlace(page);
    assert.deepEqual(place, scaleRule(1400, 1000, 'integer'));
    const { attributes, palette } = await pageScreen(page);
    await page.evaluate(() => { document.getElementById('message').hidden = true; });  // the end's line, over the picture
    const shot = await screenshot(page, 'high-dpi.png');
    const button = await buttonArea(page);
    const scale = place.width / kWidth;
    for (let y = 0; y < place.height; ++y) {
      for (let x = 0; x < place.width; ++x) {
        const attribute = attributes[Math.floor(y / scale) * kWidth + Math.floor(x / scale)];
        const expected = palette[attribute].map(widen).join(',');
        const colour = shot.at(place.x + x, place.y + y);
        if (colour !== expected && !button(place.x + x, place.y + y)) assert.fail(`device pixel (${x}, ${y}) is ${colour}, its attribute ${attribute} is ${expected}`);
      }
    }
  } finally {
    await context.close();
  }
});

test('filled at a fractional scale, each edge between two picture pixels blends into at most one device pixel', async () => {
  const { page, context } = await open(site, '?headless&max-polls=20000', { viewport: { width: 1400, height: 1000 } });
  try {
    await waitForReport(page);
    const place = await canvasPlace(page);
    assert.deepEqual(place, scaleRule(1400, 1000));  // 1333x1000, 2.08 times
    const { attributes, palette } = await pageScreen(page);
    await page.evaluate(() => { document.getElementById('message').hidden = true; });
    const shot = await screenshot(page, 'filled.png');
    const button = await buttonArea(page);
    const colour = (x, y) => palette[attributes[y * kWidth + x]].map(widen);
    const [across, down] = [fillTaps(place.width, kWidth), fillTaps(place.height, kHeight)];
    for (let y = 0; y < place.height; ++y) {
      const [row, rowWeight] = down[y];
      for (let x = 0; x < place.width; ++x) {
        if (button(place.x + x, place.y + y)) continue;
        const [column, columnWeight] = across[x];
        // The picture pixels it may take from: one, or two or four at an edge.
        const sources = [colour(column, row)];
        if (columnWeight) sources.push(colour(column + 1, row));
        if (rowWeight) sources.push(colour(column, row + 1));
        if (columnWeight && rowWeight) sources.push(colour(column + 1, row + 1));
        const seen = shot.at(place.x + x, place.y + y).split(',').map(Number);
        const within = seen.every((v, c) => v >= Math.min(...sources.map((s) => s[c])) - 2 && v <= Math.max(...sources.map((s) => s[c])) + 2);
        if (!within) assert.fail(`device pixel (${x}, ${y}) is ${seen}, not of ${JSON.stringify(sources)}`);
      }
    }
  } finally {
    await context.close();
  }
});

for (const scale of ['fill', 'integer']) test(`a resize to any size keeps the scale rule (${scale}) and the run going`, async () => {
  const { page, context, console } = await open(site, `?scale=${scale}`);
  try {
    await page.waitForFunction(() => window.vgademo.frames > 0);
    for (const [width, height] of [[300, 200], [640, 480], [1919, 1079], [3000, 2250], [4000, 1000], [50, 40], [1, 1], [1000, 800]]) {
      await page.setViewportSize({ width, height });
      await page.waitForFunction(([w, h]) => window.innerWidth === w && window.innerHeight === h, [width, height]);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
      const place = scaleRule(width, height, scale);
      assert.deepEqual(await canvasPlace(page), place, `${width}x${height}`);
      // The canvas holds the picture at the next whole multiple of it.
      assert.deepEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]),
        [kWidth * Math.max(1, Math.ceil(place.width / kWidth)), kHeight * Math.max(1, Math.ceil(place.height / kHeight))]);
    }
    const frames = await framesOf(page);
    await page.waitForFunction((before) => window.vgademo.frames > before + 5, frames);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('keys typed in the browser move the effects on as the window takes them, and Escape ends the run', async () => {
  const { page, context, console } = await open(site);
  try {
    await page.waitForFunction(() => window.vgademo.frames > 0);
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (event) => window.prevented.push([event.key, event.defaultPrevented]));
    });
    // Modifiers alone enter nothing; Ctrl+B, F1, Tab, an arrow and Page Down
    // each move on, and none of them scrolls or moves the focus.
    for (const key of ['Shift', 'Control', 'Control+b', 'F1', 'Tab', 'ArrowDown', 'PageDown', 'Escape']) {
      await page.keyboard.press(key);
    }
    await waitForReport(page, 5000);
    const report = await page.evaluate(() => window.vgademo.report);
    assert.equal(report.end, 'escape');
    assert.equal(report.effect, 6);
    assert.deepEqual(report.last_key, [27]);
    const state = await page.evaluate(() => ({
      prevented: window.prevented,
      focus: document.activeElement === document.body,
      scroll: [window.scrollX, window.scrollY],
      line: document.getElementById('message').hidden ? null : document.getElementById('message').textContent,
    }));
    assert.deepEqual(state.prevented, [['Shift', false], ['Control', false], ['Control', false], ['b', true], ['F1', true],
      ['Tab', true], ['ArrowDown', true], ['PageDown', true], ['Escape', true]]);
    assert.ok(state.focus);
    assert.deepEqual(state.scroll, [0, 0]);
    assert.match(state.line, /^The run has ended: Escape\. Reload the page to start again\.$/);
    // The run is over: keys are the browser's again, and the last picture stays.
    await page.keyboard.press('Tab');
    assert.deepEqual(await page.evaluate(() => window.prevented.at(-1)), ['Tab', false]);
    assert.ok(await page.evaluate(() => {
      const { attributes, palette } = window.vgademo.screen();
      const shown = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
      const widen = (v) => Math.floor((v * 255 + 31) / 63);
      return attributes.every((a, i) => palette[a].every((v, c) => widen(v) === shown[4 * i + c]));
    }), 'the canvas shows the last screen');
    await screenshot(page, 'ended.png');
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('window.vgademo.effect holds the effect shown, and a vgademo-effect event tells each change', async () => {
  const { page, context, console } = await open(site, '?headless&keys=2000:a,40000:a&max-polls=80000', {}, () => {
    window.announced = [];
    window.addEventListener('vgademo-effect', (event) => window.announced.push([event.detail.effect, window.vgademo.effect]));
  });
  try {
    await waitForReport(page);
    const [announced, effect, reported] = await page.evaluate(() => [window.announced, window.vgademo.effect, window.vgademo.report.effect]);
    // Each announcement is of an effect a frame showed: an unpaced run can pass
    // an effect between two frames, so one shown for no frame goes untold.
    const told = announced.map(([detail]) => detail);
    assert.ok(announced.every(([detail, held]) => detail === held), JSON.stringify(announced));
    assert.ok(told.every((e, i) => [1, 2, 3].includes(e) && (i === 0 || e > told[i - 1])), JSON.stringify(told));
    assert.deepEqual([told.at(-1), effect, reported], [3, 3, 3]);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('a thousand keys at once keep the type-ahead to 15 and the page working', async () => {
  const { page, context, console } = await open(site, '?speed=max');
  try {
    await page.waitForFunction(() => window.vgademo.frames > 0);
    await page.evaluate(() => {
      for (let i = 0; i < 1000; ++i) window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA' }));
    });
    // Unpaced, the effects take the 15 keys in a moment; the page goes on.
    const frames = await framesOf(page);
    await page.waitForFunction((before) => window.vgademo.frames > before + 30, frames);
    await page.keyboard.press('Escape');
    await waitForReport(page, 5000);
    // Fifteen keys from effect 1 reach effect 16, which is effect 4.
    assert.equal(await page.evaluate(() => window.vgademo.report.effect), 4);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('a tab in the background draws nothing and costs next to nothing; back in front, it goes on', async () => {
  const { page, context, console } = await open(site, '?speed=max');
  try {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    // The share of the time the page's thread is busy, over 1.5 s.
    const share = async () => {
      const [before, start] = [await busy(), Date.now()];
      await page.waitForTimeout(1500);
      return (await busy() - before) / ((Date.now() - start) / 1000);
    };
    await page.waitForFunction(() => window.vgademo.frames > 10);
    const front = await share();
    const other = await context.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    await page.waitForTimeout(600);  // the browser stops the page's frames
    const frames = await framesOf(page);
    const behind = await share();
    // Some 90 frames in front; behind, none but the odd one the headless
    // browser still gives when asked about the page.
    const framesBehind = (await framesOf(page)) - frames;
    assert.ok(framesBehind <= 3, `${framesBehind} frames in the background`);
    // Next to nothing against its own cost in front, measured the same way in
    // the same run: asking the browser costs the page's thread a little too,
    // more on a slow machine.
    const percent = (value) => `${(value * 100).toFixed(1)} %`;
    assert.ok(behind < front / 20, `busy ${percent(behind)} of the time in the background, ${percent(front)} in front`);
    // Focus lost and back: the run goes on and takes keys.
    await page.bringToFront();
    await page.waitForFunction((before) => window.vgademo.frames > before + 5, frames);
    await page.keyboard.press('a');
    await page.keyboard.press('Escape');
    await waitForReport(page, 5000);
    assert.equal(await page.evaluate(() => window.vgademo.report.effect), 2);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('the button and a double-click switch to full screen and back, the run going on', async () => {
  const { page, context, console } = await open(site);
  try {
    await page.waitForFunction(() => window.vgademo.frames > 0);
    const fullScreen = () => page.evaluate(() => document.fullscreenElement === document.documentElement);
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.ok(await page.evaluate(() => document.activeElement === document.body), 'keys stay the program\'s');
    await page.mouse.dblclick(500, 400);
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.mouse.dblclick(500, 400);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.ok(await fullScreen());
    const frames = await framesOf(page);
    await page.waitForFunction((before) => window.vgademo.frames > before + 5, frames);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('a bad query is refused on the page and in the console, and no run starts', async () => {
  const cases = [
    ['?speed=fast', 'vgademo: option --speed needs a number from 0.1 to 1000 or the word max'],
    ['?headless', 'vgademo: a headless run needs an end'],
    ['?headless&max-polls=5&screenshot=shot.png', "vgademo: parameter 'screenshot' is not for the page"],
    ['?headless&keys=5:a,9:nokey&max-polls=9', "vgademo: option --keys: key item '9:nokey': unknown key name"],
    ['?start=13', 'vgademo: option --start needs an effect number from 1 to 12'],
    ['?speed=%zz', 'vgademo: malformed %-escape'],
    ['?colour=red', "vgademo: unknown parameter 'colour'"],
    ['?scale=integer&scale=fill', 'vgademo: option --scale given more than once'],
    ['?colour%00red', "vgademo: unknown parameter 'colour\\x00red'"],
  ];
  for (const [query, message] of cases) {
    const { page, context, console } = await open(site, query);
    try {
      await page.waitForFunction(() => window.vgademo.error !== undefined);
      const state = await page.evaluate(() => ({
        error: window.vgademo.error,
        line: document.getElementById('message').textContent,
        shown: !document.getElementById('message').hidden,
        frames: window.vgademo.frames,
        report: window.vgademo.report,
        screen: window.vgademo.screen(),
      }));
      assert.ok(state.error.startsWith(message), `${query}: ${state.error}`);
      assert.equal(state.line, state.error);
      assert.ok(state.shown);
      assert.deepEqual([state.frames, state.report, state.screen], [0, undefined, null], query);
      assert.deepEqual(errorsOf(console).map((entry) => entry.text), [state.error]);
    } finally {
      await context.close();
    }
  }
});

test('a browser without WebAssembly gets a plain message', async () => {
  const context = await site.browser.newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript(() => delete globalThis.WebAssembly);
    await page.goto(site.url);
    const message = page.locator('#message');
    await message.waitFor();
    assert.equal(await message.textContent(), 'vgademo runs in WebAssembly, which this browser does not have.');
    assert.equal(await page.evaluate(() => window.vgademo.error), await message.textContent());
  } finally {
    await context.close();
  }
});

test('the test server serves the page and nothing outside it', async () => {
  const get = (path) =>
    new Promise((done, fail) => {
      const { port } = new URL(site.url);
      http.get({ host: '127.0.0.1', port, path }, (response) => {
        response.resume();
        done([response.statusCode, response.headers['content-type']]);
      }).on('error', fail);
    });
  assert.deepEqual(await get('/'), [200, 'text/html; charset=utf-8']);
  assert.deepEqual(await get('/vgademo.wasm'), [200, 'application/wasm']);
  for (const path of ['/../package.json', '/%2e%2e/%2e%2e/package.json', '/..%2f..%2fpackage.json', '/%zz', '/missing']) {
    assert.equal((await get(path))[0], 404, path);
  }
});
