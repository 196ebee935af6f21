// Run before the program on Node.js. WebAssembly runs to its end without
// giving Node's event loop a turn, so a signal's handler would only run after
// the run: the program runs in a worker thread instead, and this thread,
// idle, notes SIGINT, SIGTERM and SIGHUP in memory both share. The program
// reads it at its keyboard polls, ends the run as natively (its report and
// screenshot written, status 128 + N), and its exit is the process's.
if (typeof process === 'object' && typeof require === 'function') {
  const threads = require('worker_threads');
  if (threads.isMainThread) {
    const noted = new Int32Array(new SharedArrayBuffer(4));
    const worker = new threads.Worker(__filename, { argv: process.argv.slice(2), workerData: noted });
    for (const [name, number] of [['SIGHUP', 1], ['SIGINT', 2], ['SIGTERM', 15]]) {
      process.on(name, () => Atomics.store(noted, 0, number));
    }
    worker.on('error', (error) => {
      console.error(`vgademo: ${error.message}`);
      process.exit(1);
    });
    worker.on('exit', (status) => process.exit(status));
    Module['noInitialRun'] = true;
  } else {
    globalThis.vgademoStopSignal = () => Atomics.load(threads.workerData, 0);
  }
}
