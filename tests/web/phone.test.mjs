// The page on a phone's touch screen: taps move on, the control bar ends the
// run, no gesture zooms or scrolls, turning the phone keeps the scale rule,
// the screen stays awake while the run is shown, and the page embedded in
// another page waits for a click.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { canvasPlace, errorsOf, kPhone, open, repo, scaleRule, startPage, waitForEffect, waitForReport } from './support.mjs';

const shots = process.env.VGADEMO_SCREENSHOT_DIR ?? join(repo, 'build/web/screenshots');
mkdirSync(shots, { recursive: true });

let site;
before(async () => {
  site = await startPage();
});
after(() => site.close());

const effectOf = (page) => page.evaluate(() => window.vgademo.effect);
// The effects the page announced, in order.
const recordEffects = (page) => page.evaluate(() => {
  window.announced = [];
  window.addEventListener('vgademo-effect', (event) => window.announced.push(event.detail.effect));
});
const centre = { x: 195, y: 422 };
// The control bar in place, or slid out of sight.
const barShown = (page, shown) => page.waitForFunction((s) => {
  const box = document.getElementById('controls').getBoundingClientRect();
  return s ? box.top >= 0 : box.bottom <= 0;
}, shown);

test('on a phone a tap moves on, once a tap, through all twelve effects, and the bar\'s End ends the run', async () => {
  const { page, context, console } = await open(site, '', kPhone);
  try {
    await waitForEffect(page, 1);
    await recordEffects(page);
    for (let effect = 2; effect <= 12; ++effect) {
      await page.touchscreen.tap(centre.x, centre.y);
      await waitForEffect(page, effect);
    }
    await page.touchscreen.tap(centre.x, centre.y);
    await waitForEffect(page, 1);
    assert.deepEqual(await page.evaluate(() => window.announced), [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1]);
    // The bar has hidden itself by now; a tap near the top brings it back
    // and moves nothing on.
    await barShown(page, false);
    await page.touchscreen.tap(centre.x, 20);
    await barShown(page, true);
    await page.screenshot({ path: join(shots, 'phone-bar.png') });
    assert.equal(await effectOf(page), 1);
    await page.getByRole('button', { name: 'End' }).tap();
    await waitForReport(page, 5000);
    const report = await page.evaluate(() => window.vgademo.report);
    assert.equal(report.end, 'escape');
    assert.equal(report.effect, 1);
    await page.screenshot({ path: join(shots, 'phone-ended.png') });
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('a long press shows the bar without moving on; the bar works from the keyboard and names its controls', async () => {
  const { page, context, console } = await open(site, '', kPhone);
  try {
    await waitForEffect(page, 1);
    await barShown(page, false);
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [centre]);
    await page.waitForTimeout(700);
    await touch('touchEnd', []);
    await barShown(page, true);
    assert.equal(await effectOf(page), 1);
    // The controls by their role and name, as a screen reader finds them.
    const bar = page.getByRole('toolbar', { name: 'vgademo' });
    for (const name of ['Next', 'Full screen', 'End']) assert.equal(await bar.getByRole('button', { name }).count(), 1, name);
    // With the focus on a control, keys are the control's: Enter on Next
    // moves on and the focus stays; Escape hands the keys back to the run.
    await page.focus('#next');
    await page.keyboard.press('Enter');
    await waitForEffect(page, 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'next');
    const focused = () => page.evaluate(() => document.activeElement.id);
    const moves = [['Tab', 'full-screen'], ['ArrowRight', 'end'], ['ArrowRight', 'next'], ['ArrowLeft', 'end'], ['Home', 'next'], ['End', 'end']];
    for (const [key, id] of moves) {
      await page.keyboard.press(key);
      assert.equal(await focused(), id, key);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement), await page.evaluate(() => document.body));
    await page.waitForTimeout(200);
    assert.equal(await effectOf(page), 2, 'the keys that moved along the bar and left it enter nothing');
    await page.keyboard.press('a');
    await waitForEffect(page, 3);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('a pinch, a double tap and a swipe neither zoom nor scroll; two fingers are no tap', async () => {
  const { page, context, console } = await open(site, '', kPhone);
  try {
    await waitForEffect(page, 1);
    const cdp = await context.newCDPSession(page);
    const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    // Two fingers apart (unchecked, the page zooms to 5), then one up the screen.
    const moves = [
      (i) => [{ x: 195, y: 400 - 15 * i, id: 1 }, { x: 195, y: 440 + 15 * i, id: 2 }],
      (i) => [{ x: 195, y: 600 - 30 * i, id: 1 }],
    ];
    for (const move of moves) {
      await touch('touchStart', move(0));
      for (let i = 1; i <= 10; ++i) {
        await touch('touchMove', move(i));
        await page.waitForTimeout(16);
      }
      await touch('touchEnd', []);
    }
    const unmoved = () => page.evaluate(() => ({
      scale: window.visualViewport.scale,
      scroll: [window.scrollX, window.scrollY, window.visualViewport.offsetTop],
      selection: String(window.getSelection()),
    }));
    await page.waitForTimeout(300);
    assert.deepEqual(await unmoved(), { scale: 1, scroll: [0, 0, 0], selection: '' });
    assert.equal(await effectOf(page), 1, 'neither gesture moves on');
    await page.touchscreen.tap(centre.x, centre.y);
    await page.touchscreen.tap(centre.x, centre.y);
    await page.waitForTimeout(500);
    assert.deepEqual(await unmoved(), { scale: 1, scroll: [0, 0, 0], selection: '' });
    assert.equal(await effectOf(page), 3, 'a double tap is two taps');
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('turning a phone or a tablet keeps the scale rule at once', async () => {
  const devices = [
    ['phone', kPhone],
    ['tablet', { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true }],
  ];
  for (const [name, device] of devices) {
    const { page, context, console } = await open(site, '', device);
    try {
      await waitForEffect(page, 1);
      const ratio = device.deviceScaleFactor;
      const { width, height } = device.viewport;
      for (const [w, h, turn] of [[width, height, 'portrait'], [height, width, 'landscape'], [width, height, 'portrait']]) {
        await page.setViewportSize({ width: w, height: h });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
        assert.deepEqual(await canvasPlace(page), scaleRule(w * ratio, h * ratio), `${name} ${turn}`);
        if (name === 'phone') await page.screenshot({ path: join(shots, `phone-${turn}.png`) });
      }
      await page.touchscreen.tap(20, 200);
      await waitForEffect(page, 2);
      assert.deepEqual(errorsOf(console), []);
    } finally {
      await context.close();
    }
  }
});

test('a thousand taps at once keep the type-ahead to 15 and the page working', async () => {
  const { page, context, console } = await open(site, '?speed=max', kPhone);
  try {
    await waitForEffect(page, 1);
    await page.evaluate(({ x, y }) => {
      const target = document.getElementById('screen');
      for (let i = 0; i < 1000; ++i) {
        for (const type of ['pointerdown', 'pointerup']) {
          target.dispatchEvent(new PointerEvent(type, { pointerId: 2 + i, pointerType: 'touch', isPrimary: true, clientX: x, clientY: y, bubbles: true }));
        }
      }
    }, centre);
    const frames = await page.evaluate(() => window.vgademo.frames);
    await page.waitForFunction((before) => window.vgademo.frames > before + 30, frames);
    await page.evaluate(() => document.getElementById('end').click());
    await waitForReport(page, 5000);
    // Fifteen moves from effect 1 reach effect 16, which is effect 4.
    assert.equal(await page.evaluate(() => window.vgademo.report.effect), 4);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('a click moves on once; a double-click switches to full screen and moves on only for its first click', async () => {
  const { page, context, console } = await open(site);
  try {
    await waitForEffect(page, 1);
    await page.mouse.click(500, 400);
    await waitForEffect(page, 2);
    await page.waitForTimeout(600);  // no double-click with the next one
    await page.mouse.dblclick(500, 400);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForTimeout(300);
    assert.equal(await effectOf(page), 3);
    // The right button is no tap.
    await page.mouse.click(500, 400, { button: 'right' });
    await page.waitForTimeout(300);
    assert.equal(await effectOf(page), 3);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('the screen is kept awake while the run is shown: let go when hidden or ended, taken again when shown', async () => {
  // What the page asks for and what the browser answers, seen from inside.
  const { page, context, console } = await open(site, '', kPhone, () => {
    window.locks = [];
    if (!navigator.wakeLock) return;
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = async (type) => {
      const entry = { type, state: 'asked' };
      window.locks.push(entry);
      try {
        const sentinel = await request(type);
        entry.state = 'held';
        sentinel.addEventListener('release', () => { entry.state = 'released'; });
        return sentinel;
      } catch (error) {
        entry.state = 'refused';
        throw error;
      }
    };
  });
  try {
    await waitForEffect(page, 1);
    const locks = () => page.evaluate(() => window.locks.map((entry) => `${entry.type} ${entry.state}`));
    await page.waitForFunction(() => window.locks.length === 1 && window.locks[0].state !== 'asked');
    const [first] = await locks();
    const granted = first === 'screen held';
    assert.ok(granted || first === 'screen refused', first);
    // Headless Chromium keeps every page visible: hidden and shown as the
    // page sees it.
    const setVisibility = (state) => page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    await setVisibility('hidden');
    if (granted) await page.waitForFunction(() => window.locks[0].state === 'released');
    await page.waitForTimeout(100);
    assert.equal((await locks()).length, 1, 'no lock taken while hidden');
    await setVisibility('visible');
    await page.waitForFunction(() => window.locks.length === 2 && window.locks[1].state !== 'asked');
    await page.keyboard.press('Escape');
    await waitForReport(page, 5000);
    await page.waitForTimeout(100);
    assert.deepEqual(await locks(), granted ? ['screen released', 'screen released'] : ['screen refused', 'screen refused']);
    assert.deepEqual(errorsOf(console), []);
  } finally {
    await context.close();
  }
});

test('embedded in another page: a cover until the frame has the focus, then keys, the scale rule and no full screen', async () => {
  const context = await site.browser.newContext({ viewport: { width: 900, height: 700 }, deviceScaleFactor: 2 });
  try {
    const page = await context.newPage();
    // The host on another origin than the frames; the second frame does not
    // allow full screen, so it offers none.
    await page.goto(`${site.url}missing`);
    const embedded = site.url.replace('localhost', '127.0.0.1');
    await page.setContent(`<h1>Host</h1><iframe src="${embedded}?embed" width="480" height="300" title="vgademo" allow="fullscreen"></iframe>
      <iframe src="${embedded}?embed&headless&max-polls=100" width="200" height="150" title="scripted"></iframe>`);
    const frame = page.frameLocator('iframe[title="vgademo"]');
    const cover = frame.getByRole('button', { name: 'Click to start' });
    await cover.waitFor();
    const inner = page.frame({ url: /embed$/ });
    await page.waitForTimeout(500);
    assert.deepEqual(await inner.evaluate(() => [window.vgademo.frames, window.vgademo.effect, window.vgademo.error]), [0, undefined, undefined]);
    await page.screenshot({ path: join(shots, 'embed-cover.png') });
    // A scripted run takes no taps: the bar has neither Next nor End.
    const second = page.frameLocator('iframe[title="scripted"]');
    await second.getByRole('button', { name: 'Click to start' }).click();
    await page.frame({ url: /max-polls/ }).waitForFunction(() => window.vgademo.report !== undefined);
    assert.deepEqual(await second.getByRole('button').allTextContents(), []);
    await cover.click();
    await inner.waitForFunction(() => window.vgademo.effect === 1);
    assert.ok(await inner.evaluate(() => document.hasFocus()));
    assert.equal(await cover.isVisible(), false);
    // Keys go to the focused frame.
    await page.keyboard.press('a');
    await inner.waitForFunction(() => window.vgademo.effect === 2);
    const place = await inner.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return { x: Math.round(box.x * 2), y: Math.round(box.y * 2), width: Math.round(box.width * 2), height: Math.round(box.height * 2) };
    });
    assert.deepEqual(place, scaleRule(960, 600));
    assert.deepEqual([await page.evaluate(() => document.fullscreenElement), await inner.evaluate(() => document.fullscreenElement)], [null, null]);
    await page.screenshot({ path: join(shots, 'embed-running.png') });
    assert.deepEqual((await frame.getByRole('button').allTextContents()).map((text) => text.trim()), ['Next', 'Full screen', 'End']);
  } finally {
    await context.close();
  }
});
