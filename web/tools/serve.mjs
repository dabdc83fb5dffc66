// A small static web server for trying the site locally and for its tests and benchmark:
//
//   node web/tools/serve.mjs [folder] [port]      (default: build/site, 8080; port 0 picks one)
//
// Serves on 127.0.0.1 only, with the types browsers want (application/wasm for the module) and
// no caching, so that a rebuilt site is seen at once. Nothing is compressed: on the loopback it
// would only cost time (a real server's gzip is what bench/web/bench.mjs counts for transfer).
import {createReadStream, promises as fs} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.woff2': 'font/woff2',
  '.opus': 'audio/ogg',
  '.ogg': 'audio/ogg',
  '.wav': 'audio/wav',
};

// Starts a server for `root`; resolves to {server, url}. `log`, when given, gets every request.
export function serve(root, port = 0, log = null) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if ((await fs.stat(file)).isDirectory()) {
        file = join(file, 'index.html');
      }
      const stat = await fs.stat(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size,
        'Cache-Control': 'no-cache',
      });
      if (log) {
        log(request.method, path, 200);
      }
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      createReadStream(file).pipe(response);
    } catch {
      if (log) {
        log(request.method, path, 404);
      }
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({server, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build/site';
  const port = Number(process.argv[3] || 8080);
  const {url} = await serve(root, port);
  console.log(`MELVANDA is served at ${url} (Ctrl+C ends)`);
}
