// A static server for the page on localhost: scripts/web.sh serves the built
// page with it, and the browser tests start it on a port of their own. What
// goes wrong with one file (it vanishes between the look and the read, as in
// a rebuild while serving, or cannot be read) is that file's 404 or 500; the
// server goes on serving.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Where a request's path leads under `base`; null for anything outside it.
function fileOf(base, url) {
  try {
    const path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
    const file = resolve(base, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    return file.startsWith(base + sep) ? file : null;
  } catch {
    return null;
  }
}

function isFile(file) {
  try {
    return file !== null && statSync(file).isFile();
  } catch {
    return false;
  }
}

function answer(response, status, text) {
  if (response.headersSent) return response.destroy();
  response.writeHead(status, { 'Content-Type': 'text/plain' });
  response.end(text + '\n');
}

// Serves the files under `root` on 127.0.0.1:`port` (0: a free one); resolves
// to the server, listening.
export function serve(root, port = 0) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    response.on('error', () => {});  // a client that went away
    const file = fileOf(base, request.url);
    const found = isFile(file);
    if (!found || (request.method !== 'GET' && request.method !== 'HEAD')) {
      return answer(response, found ? 405 : 404, found ? 'GET only' : 'not found');
    }
    // The headers wait for the file to open: it may have gone since the look.
    const stream = createReadStream(file);
    stream.once('error', (error) => answer(response, error.code === 'ENOENT' ? 404 : 500,
      error.code === 'ENOENT' ? 'not found' : 'cannot read the file'));
    stream.once('open', () => {
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      if (request.method === 'HEAD') {
        stream.destroy();
        return response.end();
      }
      stream.pipe(response);
    });
    response.once('close', () => stream.destroy());
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', fail);
      done(server);
    });
  });
}

// What a failed listen means for the user, in one line naming PORT.
function listenFailure(error, port) {
  if (error.code === 'EADDRINUSE') return `PORT ${port} is in use by another program; choose another, e.g. PORT=8001`;
  if (error.code === 'EACCES') return `PORT ${port} needs privileges this user lacks; choose one above 1023`;
  return `cannot listen on PORT ${port}: ${error.message}`;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, portText = '8000'] = process.argv.slice(2);
  const port = /^[0-9]{1,5}$/.test(portText) ? Number(portText) : NaN;
  if (!(port >= 0 && port <= 65535)) {
    console.error(`serve.mjs: PORT must be a whole number from 0 to 65535, not '${portText}'`);
    process.exit(2);
  }
  try {
    const server = await serve(root, port);
    console.log(`vgademo's page on http://localhost:${server.address().port}/ (Ctrl+C stops it)`);
  } catch (error) {
    console.error(`serve.mjs: ${listenFailure(error, port)}`);
    process.exit(1);
  }
}
