// A static server for the page on localhost: scripts/web.sh serves the built
// page with it, and the browser tests start it on a port of their own.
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

// Serves the files under `root` on 127.0.0.1:`port` (0: a free one); resolves
// to the server, listening.
export function serve(root, port = 0) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    // Only files under the root: a path that leads out of it is not found.
    let file = null;
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      file = resolve(base, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    } catch {
      file = null;
    }
    let found = false;
    try {
      found = file !== null && file.startsWith(base + sep) && statSync(file).isFile();
    } catch {
      found = false;
    }
    if (!found || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(found ? 405 : 404, { 'Content-Type': 'text/plain' });
      response.end(found ? 'GET only\n' : 'not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, port = '8000'] = process.argv.slice(2);
  const server = await serve(root, Number(port));
  console.log(`vgademo's page on http://localhost:${server.address().port}/ (Ctrl+C stops it)`);
}
