// page_server.mjs: what the page's test and its benchmark (bench/web_bench.mjs) share: a local
// server for a page folder, headless Chromium as both drive it, and bounded waits.
import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';

// A local HTTP server for DIR on a free port: { server, port, requests }, where requests
// collects the server's log lines (one per request, with its status).
export function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    const requests = [];
    let seen = '';
    let started = false;
    const timer = setTimeout(() => reject(new Error('the local server did not start within 20 s')), 20000);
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
