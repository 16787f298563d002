// web_bench.mjs: the page against the desktop, in one run on this machine: the heaviest game
// frame (the same bench program natively and in headless Chromium, alternating), the page's
// weight over the network (every file gzip-compressed, as a server would send it), and the
// time from asking for the page to its first picture on the canvas.
//
//   node web_bench.mjs NATIVE_FRAME_TIME PAGE_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchBrowser, startServer, within } from './page_server.mjs';

const [nativeBench, pageDir] = process.argv.slice(2);
const ROUNDS = 5;
const LOADS = 5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function pageWeight() {
  const rows = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== 'bench') walk(file);
        continue;
      }
      const bytes = fs.readFileSync(file);
      rows.push({ file: path.relative(pageDir, file), raw: bytes.length,
        gzip: zlib.gzipSync(bytes, { level: 9 }).length });
    }
  };
  walk(pageDir);
  return rows.sort((a, b) => b.gzip - a.gzip);
}

async function main() {
  const { server, port } = await startServer(pageDir);
  const profile = fs.mkdtempSync('/tmp/tamsor-bench-profile-');
  const browser = await launchBrowser(profile);
  try {
    // 1. The heaviest frame, natively and in the browser, taking turns.
    const native = [];
    const web = [];
    for (let round = 0; round < ROUNDS; round++) {
      native.push(JSON.parse(execFileSync(nativeBench).toString().trim().split('\n').pop()));
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${port}/bench/`, { waitUntil: 'load', timeout: 60000 });
      const out = await within(120, 'the browser benchmark', () => page.evaluate(() => window.benchOutput));
      web.push(JSON.parse(out));
      await page.close();
    }
    const n = median(native.map((r) => r.frameMicros));
    const w = median(web.map((r) => r.frameMicros));
    console.log('## The heaviest game frame');
    console.log(`native:  ${native.map((r) => r.frameMicros).join(' / ')} us (median ${n})`);
    console.log(`browser: ${web.map((r) => r.frameMicros).join(' / ')} us (median ${w})`);
    console.log(`browser / native: ${(w / n).toFixed(2)} (medians)`);
    // Other jobs share the machine: the fastest round of each side is the one least disturbed.
    const nf = Math.min(...native.map((r) => r.fastest));
    const wf = Math.min(...web.map((r) => r.fastest));
    console.log(`fastest rounds: native ${nf} us, browser ${wf} us, browser / native ${(wf / nf).toFixed(2)}`);
    const sums = new Set([...native, ...web].map((r) => r.checksum));
    console.log(`pixel checksums: ${[...sums].join(', ')}${sums.size === 1 ? ' (the same frame everywhere)' : ' (DIFFERENT)'}`);

    // 2. The page's weight.
    const rows = pageWeight();
    console.log('\n## Page weight (gzip -9 of every file)');
    for (const r of rows) console.log(`${r.file}: ${r.raw} bytes, ${r.gzip} compressed`);
    const raw = rows.reduce((a, r) => a + r.raw, 0);
    const gz = rows.reduce((a, r) => a + r.gzip, 0);
    console.log(`total: ${raw} bytes, ${gz} compressed (${(gz / 1048576).toFixed(2)} MiB)`);

    // 3. From asking for the page to its first picture, with nothing cached.
    const times = [];
    for (let i = 0; i < LOADS; i++) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.goto(`http://127.0.0.1:${port}/`, { waitUntil: 'load', timeout: 60000 });
      times.push(await within(60, 'the first picture', () => page.evaluate(() => window.tamsorTest.firstPictureAt())));
      await page.close();
    }
    console.log('\n## Page load to the first picture (ms, from navigation start, no cache, local server)');
    console.log(`${times.map((t) => t.toFixed(0)).join(' / ')} (median ${median(times).toFixed(0)})`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
