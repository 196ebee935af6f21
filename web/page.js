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
  const enlarge = (first, end) => {
    context.imageSmoothingEnabled = false;
    context.drawImage(stage, 0, first, width, end - first, 0, first * down, width * across, (end - first) * down);
  };
  let image = null;
  window.vgademoPage = {
    // Rows [first, end) of the picture at `address`, RGBA bytes.
    put(heap, address, first, end) {
      if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== address) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, address, width * height * 4), width, height);
      }
      staged.putImageData(image, 0, 0, 0, first, width, end - first);
      enlarge(first, end);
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
      enlarge(0, height);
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
