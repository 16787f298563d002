// page_server.mjs: what the page's test and its benchmark (bench/web_bench.mjs) share: a local
// server for a page folder, headless Chromium as both drive it, and bounded waits.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// The start of a page test NAME: its arguments (USAGE and exit status 2 when fewer than COUNT
// are given; the third is the output folder, emptied, with ref/ in it for the simulator's
// pictures), its log lines timed from now, and its failures (`fail` says one and the test goes
// on; `failed()` says whether any was said).
export function beginTest(name, usage, count) {
  const args = process.argv.slice(2);
  if (args.length < count) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  const outDir = args[2];
  const refDir = path.join(outDir, 'ref');
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(refDir, { recursive: true });
  const began = Date.now();
  let failures = 0;
  return {
    args,
    refDir,
    sim: path.resolve(args[1], 'tamsor-sim'),
    log: (text) => console.log(`${name}: [${((Date.now() - began) / 1000).toFixed(1)} s] ${text}`),
    fail: (text) => {
      console.error(`${name}: FAIL: ${text}`);
      failures++;
    },
    failed: () => failures > 0,
    // '' when OUT_DIR/NAME.png and the simulator's ref/NAME.png have the same pixels; else how
    // many differ and the first of them.
    compare: (name) => {
      const a = rawRgb(path.join(outDir, `${name}.png`));
      const b = rawRgb(path.join(refDir, `${name}.png`));
      if (a.length !== b.length) return `${name}: ${a.length / 3} pixels on the page, ${b.length / 3} in the simulator`;
      let count = 0;
      let first = -1;
      for (let i = 0; i < a.length; i += 3) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
          if (first < 0) first = i / 3;
          count++;
        }
      }
      return count === 0 ? '' : `${name}: ${count} pixels differ, the first at (${first % 800}, ${Math.floor(first / 800)})`;
    },
  };
}

// A picture's pixels as 8-bit RGB.
export function rawRgb(file) {
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
}

// The page's canvas, as the game drew it, to FILE (PNG).
export async function canvasShot(page, file) {
  const url = await page.evaluate(() => document.getElementById('game').toDataURL('image/png'));
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// A local HTTP server for DIR on a free port: { server, port, requests }, where requests
// collects the server's log lines (one per request, with its status).
export function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    const requests = [];
    let seen = '';
    let started = false;
    // A server that never says its port is stopped, not left behind.
    const timer = setTimeout(() => {
      server.kill();
      reject(new Error('the local server did not start within 20 s'));
    }, 20000);
    server.stdout.on('data', (d) => {
      seen += d.toString();
      const m = /port (\d+)/.exec(seen);
      if (m && !started) {
        started = true;
        clearTimeout(timer);
        resolve({ server, port: Number(m[1]), requests });
      }
    });
    server.stderr.on('data', (d) => requests.push(...d.toString().split('\n').filter((l) => l)));
    server.on('exit', (code) => reject(new Error(`the local server exited (${code})`)));
  });
}

// Headless Chromium (CHROMIUM, else /usr/bin/chromium) with its profile in PROFILE and no
// network of its own beside the page's; EXTRA are further switches.
export function launchBrowser(profile, extra = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extra],
  });
}

// Bounded waits only: TEST is asked every 50 ms until it gives a true value, which is
// returned; after SECONDS the wait fails naming WHAT.
export async function within(seconds, what, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A static server for DIR written here rather than Python's, for the installed page's test:
// it can be stopped (the network gone) and started again on the same port (the same origin,
// so the same service worker and storage) with another folder (a new build).
// { port, requests, close() }; requests collects "STATUS /path" lines.
const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.jpg': 'image/jpeg', '.txt': 'text/plain',
};
export async function serveFolder(dir, port = 0, requests = []) {
  const http = await import('node:http');
  const fs = await import('node:fs');
  const path = await import('node:path');
  const root = path.resolve(dir);
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let rel = decodeURIComponent(url.pathname).replace(/^\/+/, '');
    if (rel === '' || rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, rel);
    let body = null;
    if (file.startsWith(root + path.sep)) {
      try { body = fs.readFileSync(file); } catch { body = null; }
    }
    requests.push(`${body ? 200 : 404} ${url.pathname}`);
    if (!body) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length });
    res.end(body);
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    port: server.address().port,
    requests,
    close: () => new Promise((resolve) => {
      server.close(() => resolve());
      for (const s of sockets) s.destroy();
    }),
  };
}
