// A static file server on 127.0.0.1 and a free port, as plain as a static host: no special headers,
// nothing compressed. Each mount maps a URL prefix to a folder, or to a handler(req, res, url) that
// answers itself (a service the page talks to, on the page's own origin).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.frs': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// mounts: [{prefix: '/scenarios/', dir: '/abs/tests/scenarios'}, {prefix: '/', dir: ...}], longest first.
export async function serve(mounts) {
  const sorted = [...mounts].sort((a, b) => b.prefix.length - a.prefix.length);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const mount = sorted.find((m) => url.pathname.startsWith(m.prefix));
    if (mount && mount.handler) {
      mount.handler(req, res, url);
      return;
    }
    let rel = mount ? decodeURIComponent(url.pathname.slice(mount.prefix.length)) : null;
    if (rel === '') rel = 'index.html';
    const file = mount && path.resolve(mount.dir, rel);
    if (!file || !file.startsWith(path.resolve(mount.dir) + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-store',
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
