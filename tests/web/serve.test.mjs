// The page's server, which scripts/web.sh and the browser tests use: a file
// that goes wrong is that file's 404 or 500 and the server goes on serving,
// and a port it cannot take is one line naming PORT.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs, { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { syncBuiltinESMExports } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { Readable } from 'node:stream';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/serve.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

const root = mkdtempSync(join(tmpdir(), 'vgademo_serve_'));
after(() => rmSync(root, { recursive: true, force: true }));
writeFileSync(join(root, 'index.html'), '<p>page</p>');

const get = (server, path) =>
  new Promise((done, fail) => {
    http.get({ host: '127.0.0.1', port: server.address().port, path, agent: false }, (response) => {
      response.resume();
      response.on('end', () => done(response.statusCode));
    }).on('error', fail);
  });

test('a file that vanishes or cannot be read is its own 404 or 500, and the server goes on', async () => {
  const server = await serve(root);
  const open = fs.createReadStream;
  try {
    const cases = [
      // Removed between the server's look and its read, as a rebuild does.
      ['vanishing.js', 404, (path, ...rest) => (fs.rmSync(path), open(path, ...rest))],
      ['unreadable.js', 500, () => {
        const failing = new Readable({ read() {} });
        process.nextTick(() => failing.destroy(Object.assign(new Error('input/output error'), { code: 'EIO' })));
        return failing;
      }],
    ];
    for (const [name, status, reading] of cases) {
      writeFileSync(join(root, name), 'x');
      fs.createReadStream = reading;
      syncBuiltinESMExports();
      assert.equal(await get(server, '/' + name), status, name);
      fs.createReadStream = open;
      syncBuiltinESMExports();
      assert.equal(await get(server, '/'), 200, `still serving after ${name}`);
    }
  } finally {
    fs.createReadStream = open;
    syncBuiltinESMExports();
    await new Promise((done) => server.close(done));
  }
});

test('a busy or bad port is one line naming PORT', async () => {
  const busy = await serve(root);
  const start = (port) =>
    new Promise((done) => {
      execFile(process.execPath, [join(repo, 'scripts/serve.mjs'), root, port], (error, stdout, stderr) =>
        done({ status: error ? error.code : 0, stderr }));
    });
  try {
    const port = String(busy.address().port);
    const cases = [
      [port, 1, `PORT ${port} is in use`],
      ['http', 2, "PORT must be a whole number from 0 to 65535, not 'http'"],
      ['65536', 2, 'PORT must be'],
    ];
    for (const [given, status, named] of cases) {
      const result = await start(given);
      assert.equal(result.status, status, given);
      assert.match(result.stderr, /^serve\.mjs: [^\n]*\n$/, `one line: ${result.stderr}`);
      assert.ok(result.stderr.includes(named), result.stderr);
    }
  } finally {
    await new Promise((done) => busy.close(done));
  }
});
