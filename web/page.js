// The page around the program: loads it, shows its pictures on the canvas,
// and leaves the run's outcome on window.vgademo for tests and shared links.
'use strict';
(() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const message = document.getElementById('message');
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
  };

  window.vgademo = {
    report: undefined,  // what --report prints, once the run has ended
    error: undefined,   // why no run started or the run stopped
    frames: 0,          // pictures shown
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
    finish(report, line) {
      window.vgademo.report = JSON.parse(report);
      show(line, false);
    },
    refuse: fail,
  };

  // Full screen by the button or a double-click; the program fits the
  // canvas to the new size.
  const button = document.getElementById('full-screen');
  const toggleFullScreen = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  };
  button.addEventListener('click', () => {
    button.blur();  // keys are the program's, never the button's
    toggleFullScreen();
  });
  document.addEventListener('dblclick', toggleFullScreen);
  let idle = 0;
  const wake = () => {
    document.body.classList.remove('idle');
    clearTimeout(idle);
    idle = setTimeout(() => document.body.classList.add('idle'), 2500);
  };
  document.addEventListener('mousemove', wake);
  wake();

  if (typeof WebAssembly !== 'object') {
    fail('vgademo runs in WebAssembly, which this browser does not have.');
    return;
  }
  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => fail('vgademo stopped: ' + what),
  };
  const script = document.createElement('script');
  script.src = 'vgademo.js';
  script.onerror = () => fail('vgademo could not be loaded.');
  document.body.appendChild(script);
})();
