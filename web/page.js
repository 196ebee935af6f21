// The page around the program: loads it, shows its pictures on the canvas,
// takes taps and the control bar, keeps the screen awake while it runs,
// and leaves the run's outcome on window.vgademo for tests and shared links.
'use strict';
(() => {
  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const message = document.getElementById('message');
  const controls = document.getElementById('controls');
  const [nextButton, fullScreenButton, endButton] = ['next', 'full-screen', 'end'].map((id) => document.getElementById(id));
  const [width, height] = [canvas.width, canvas.height];

  const show = (text, isError) => {
    message.textContent = text;
    message.classList.toggle('error', isError);
    message.hidden = false;
  };
  const fail = (text) => {
    window.vgademo.error = text;
    console.error(text);
    canvas.hidden = true;
    show(text, true);
    stopped();
  };

  window.vgademo = {
    report: undefined,  // what --report prints, once the run has ended
    error: undefined,   // why no run started or the run stopped
    frames: 0,          // pictures shown
    effect: undefined,  // the effect now shown, 1 to 12
    // The screen now: 640x480 attributes, one byte a pixel, and the 16
    // palette entries as [red, green, blue], 6 bits each; null before a run.
    screen() {
      const pixels = Module._vgademo_screen_pixels ? Module._vgademo_screen_pixels() : 0;
      if (!pixels) return null;
      const heap = Module.HEAPU8;
      const palette = Module._vgademo_screen_palette();
      const entries = [];
      for (let a = 0; a < 16; ++a) entries.push(Array.from(heap.subarray(palette + 3 * a, palette + 3 * a + 3)));
      return { attributes: heap.slice(pixels, pixels + width * height), palette: entries };
    },
  };

  // The screen stays awake while the run is shown: the lock is let go when
  // the page is hidden (as the browser would) and taken again when it shows.
  // A browser that refuses it lets the screen sleep, nothing more.
  let running = false;
  let lock = null;
  let locking = null;
  // A frame whose host page does not allow the lock does not ask for it.
  const mayLock = navigator.wakeLock && (!document.featurePolicy || document.featurePolicy.allowsFeature('screen-wake-lock'));
  const keepAwake = async () => {
    const shown = document.visibilityState === 'visible';
    if (lock && !shown) lock.release();
    if (!running || !shown || lock || locking || !mayLock) return;
    try {
      locking = navigator.wakeLock.request('screen');
      lock = await locking;
      lock.addEventListener('release', () => { lock = null; });
      if (!running) lock.release();
    } catch {
      lock = null;
    } finally {
      locking = null;
    }
  };
  document.addEventListener('visibilitychange', keepAwake);
  const stopped = () => {
    running = false;
    root.classList.remove('running');
    if (lock) lock.release();
    for (const button of [nextButton, endButton]) button.hidden = true;
  };

  // The program's picture, 640x480, goes to `stage`; the canvas shows it
  // enlarged by nearest neighbour to a whole multiple, which the browser
  // scales linearly to the canvas's place where that is no whole multiple.
  const stage = document.createElement('canvas');
  [stage.width, stage.height] = [width, height];
  const staged = stage.getContext('2d', { alpha: false });
  let [across, down] = [1, 1];
  const enlarge = (x, y, w, h) => {
    context.imageSmoothingEnabled = false;
    context.drawImage(stage, x, y, w, h, x * across, y * down, w * across, h * down);
  };
  let image = null;

  // In another page's frame, the run waits for the frame to have the focus:
  // keys go only to a focused frame.
  const cover = document.getElementById('cover');
  const awaitFocus = () => new Promise((started) => {
    const start = () => {
      window.removeEventListener('focus', start);
      cover.hidden = true;
      started();
    };
    if (document.hasFocus()) return start();
    cover.hidden = false;
    window.addEventListener('focus', start);
    cover.addEventListener('click', () => { window.focus(); start(); }, { once: true });
  });

  window.vgademoPage = {
    // Rectangles of the picture at `address`, RGBA bytes: `rects` holds
    // x, y, width and height of each.
    put(heap, address, rects) {
      if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== address) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, address, width * height * 4), width, height);
      }
      for (let i = 0; i < rects.length; i += 4) {
        const [x, y, w, h] = rects.subarray(i, i + 4);
        staged.putImageData(image, 0, 0, x, y, w, h);
        enlarge(x, y, w, h);
      }
      if (window.vgademo.frames++ === 0) performance.mark('vgademo-first-picture');
    },
    // The canvas's place in CSS pixels, and the whole multiple it holds.
    place(x, y, w, h, newAcross, newDown) {
      Object.assign(canvas.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
      const ratio = window.devicePixelRatio || 1;
      const whole = Math.round(w * ratio) === width * newAcross && Math.round(h * ratio) === height * newDown;
      canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
      if (newAcross === across && newDown === down && canvas.width === width * across) return;
      [across, down] = [newAcross, newDown];
      [canvas.width, canvas.height] = [width * across, height * down];  // which clears it
      enlarge(0, 0, width, height);
    },
    controlsHaveFocus: () => controls.contains(document.activeElement),
    effect(effect) {
      window.vgademo.effect = effect;
      window.dispatchEvent(new CustomEvent('vgademo-effect', { detail: { effect } }));
    },
    awaitFocus,
    // `playable`: the run takes taps and the bar's keys; a scripted one does not.
    started(playable) {
      running = true;
      root.classList.add('running');
      for (const button of [nextButton, endButton]) button.hidden = !playable;
      keepAwake();
    },
    // A replay the run saved (?save-run=NAME), offered as a download.
    download(name, text) {
      window.vgademo.savedRun = text;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
    },
    finish(report, line) {
      window.vgademo.report = JSON.parse(report);
      show(line, false);
      stopped();
    },
    refuse: fail,
  };

  // The control bar shows while the mouse moves, at a long press or a tap
  // near the top, and while it has the focus; it hides itself again.
  let idle = 0;
  const wake = () => {
    root.classList.remove('idle');
    clearTimeout(idle);
    idle = setTimeout(() => root.classList.add('idle'), 3000);
  };
  wake();

  // None where the browser has no full screen (a phone's Safari) or the
  // host page's frame does not allow it.
  fullScreenButton.hidden = !document.fullscreenEnabled;
  const toggleFullScreen = () => {
    if (!document.fullscreenEnabled) return;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      root.requestFullscreen().catch(() => {});
    }
  };
  document.addEventListener('fullscreenchange', () => {
    fullScreenButton.setAttribute('aria-pressed', String(document.fullscreenElement !== null));
  });
  for (const [button, act] of [[nextButton, () => Module._vgademo_next()], [fullScreenButton, toggleFullScreen],
    [endButton, () => Module._vgademo_end()]]) {
    button.addEventListener('click', (event) => {
      // Clicked or tapped, keys go back to the program; from the keyboard
      // (no pointer, detail 0) the focus stays for the next key.
      if (event.detail > 0) button.blur();
      wake();
      if (running || button === fullScreenButton) act();
    });
  }
  // As in any toolbar, the arrows, Home and End move along the buttons;
  // Escape hands the keys back to the program.
  controls.addEventListener('keydown', (event) => {
    const buttons = [...controls.querySelectorAll('button:not([hidden])')];
    const at = buttons.indexOf(document.activeElement);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: buttons.length - 1 }[event.key];
    if (event.key === 'Escape') {
      document.activeElement.blur();
    } else if (to !== undefined) {
      buttons[(to + buttons.length) % buttons.length].focus();
      event.preventDefault();
    }
  });
  controls.addEventListener('focusin', wake);

  // A tap or a click anywhere else moves on, as a key does, once for each
  // press whatever the pointer: a touch is not counted again as the mouse.
  // Two fingers are a gesture, not two taps; a second click of a
  // double-click switches to full screen instead.
  const kLongPress = 500;  // ms
  const kNearTop = 56;  // CSS px, the bar's own height and a little more
  const kDoubleClick = 500;  // ms
  const presses = new Map();  // pointerId: {x, y, time, counts}
  let lastClick = { time: -Infinity, x: 0, y: 0 };
  let pointerType = 'mouse';  // the last press's
  const near = (a, b, distance) => Math.abs(a.x - b.x) <= distance && Math.abs(a.y - b.y) <= distance;
  document.addEventListener('pointerdown', (event) => {
    pointerType = event.pointerType;
    if (controls.contains(event.target) || event.target === cover) return;
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    for (const press of presses.values()) press.counts = false;
    const press = { x: event.clientX, y: event.clientY, time: event.timeStamp, counts: presses.size === 0 };
    press.timer = setTimeout(() => { press.counts = false; wake(); }, kLongPress);
    presses.set(event.pointerId, press);
  });
  const release = (event) => {
    const press = presses.get(event.pointerId);
    if (!press) return;
    presses.delete(event.pointerId);
    clearTimeout(press.timer);
    if (event.type !== 'pointerup' || !press.counts || !near(press, { x: event.clientX, y: event.clientY }, 24)) return;
    if (event.pointerType === 'mouse') {
      const second = event.timeStamp - lastClick.time < kDoubleClick && near(lastClick, press, 4);
      lastClick = second ? { time: -Infinity, x: 0, y: 0 } : { time: event.timeStamp, x: press.x, y: press.y };
      if (second) return;  // the dblclick event follows
    } else if (press.y < kNearTop) {
      wake();
      return;
    }
    if (running) Module._vgademo_next();
  };
  document.addEventListener('pointerup', release);
  document.addEventListener('pointercancel', release);
  document.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') wake();
  });
  document.addEventListener('dblclick', (event) => {
    if (!controls.contains(event.target)) toggleFullScreen();
  });
  // A long press opens no menu while the run goes on.
  document.addEventListener('contextmenu', (event) => {
    if (running && pointerType !== 'mouse') event.preventDefault();
  });

  // Offline after one visit (sw.js), cached once the page has loaded; a
  // browser without service workers, or one that refuses them, runs the page
  // all the same.
  if (navigator.serviceWorker) {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }

  // A replay dropped on the page is played: kept for this tab, and named in
  // the query, so that a reload plays it again.
  const kChosen = 'chosen:';
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file) return;
    sessionStorage.setItem('vgademo.chosenReplay', await file.text());
    location.search = '?play=' + encodeURIComponent(kChosen + file.name);
  });

  // ?play=NAME: the replay NAME beside the page, fetched before the program
  // starts. Only a file name of the page's own folder is taken, never a URL
  // or a path, so a link cannot make the page fetch from anywhere else.
  const replayText = async (name) => {
    if (name.startsWith(kChosen)) {
      const text = sessionStorage.getItem('vgademo.chosenReplay');
      if (text === null) throw new Error('vgademo: the replay dropped on the page is gone; drop it again.');
      return text;
    }
    if (!/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(name)) {
      throw new Error(`vgademo: parameter 'play' names a file beside the page, such as run.replay, not '${name}'`);
    }
    const response = await fetch(new URL(name, location.href), { cache: 'no-cache' });
    if (!response.ok) throw new Error(`vgademo: replay ${name} could not be loaded (HTTP ${response.status})`);
    return response.text();
  };

  const start = async () => {
    if (typeof WebAssembly !== 'object') {
      fail('vgademo runs in WebAssembly, which this browser does not have.');
      return;
    }
    window.Module = {
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => fail('vgademo stopped: ' + what),
    };
    const play = new URLSearchParams(location.search).get('play');
    if (play !== null && play !== '') {
      try {
        window.Module.vgademoReplay = await replayText(play);
      } catch (error) {
        fail(error.message);
        return;
      }
    }
    const script = document.createElement('script');
    script.src = 'vgademo.js';
    script.onerror = () => fail('vgademo could not be loaded.');
    document.body.appendChild(script);
  };
  start();
})();
