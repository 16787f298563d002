// web_bench.mjs: the page against the desktop, in one run on this machine: the heaviest game
// frame (the same bench program natively and in headless Chromium, alternating), the page's
// weight over the network (every file gzip-compressed, as a server would send it), and the
// time from asking for the page to its first picture on the canvas, and the time a frame of
// the idle menu takes on the page's thread (with BEFORE_PAGE_DIR, an older build's page beside
// it, taking turns).
//
// The frame benchmark also times the parts of a shown frame on both sides (the frame routine's
// drawing, finding what changed, converting the changed parts to the canvas's bytes) for the
// idle menu, the heaviest game frame and a picture changed everywhere.
//
//   node web_bench.mjs NATIVE_FRAME_TIME PAGE_DIR [BEFORE_PAGE_DIR]
//   MENU_ONLY=1 node web_bench.mjs - PAGE_DIR BEFORE_PAGE_DIR    (only the menu's comparison)
//   FRAMES_ONLY=1 node web_bench.mjs NATIVE_FRAME_TIME PAGE_DIR  (only the frames, both sides)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchBrowser, startServer, within } from './page_server.mjs';

const [nativeBench, pageDir, beforeDir] = process.argv.slice(2);
const ROUNDS = 5;
const LOADS = 5;
// Menu frames timed in each round, one per animation frame.
const MENU_FRAMES = 300;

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

// The page on its idle menu (the intro is 246 frames), the pointer away: the milliseconds of
// each frame the page runs and shows (tamsor_step and the picture put on the canvas), each
// in an animation frame of its own, as the paced loop runs them.
async function menuFrames(browser, port) {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/?fresh&pauseAt=300`, { waitUntil: 'load', timeout: 60000 });
  await within(60, 'the menu', () => page.evaluate(() => window.tamsorTest && window.tamsorTest.paused()));
  const times = await page.evaluate(async (n) => {
    const out = [];
    for (let i = 0; i < n; i++) {
      await new Promise((r) => requestAnimationFrame(r));
      const t0 = performance.now();
      window.tamsorTest.step(1);
      out.push(performance.now() - t0);
    }
    return out;
  }, MENU_FRAMES);
  // The same frames run back to back, ten in an animation frame: what a frame costs when the
  // one before it has just run (its pictures and surfaces still in the processor's caches).
  const batches = await page.evaluate(async (n) => {
    const out = [];
    for (let i = 0; i < n; i++) {
      await new Promise((r) => requestAnimationFrame(r));
      const t0 = performance.now();
      for (let k = 0; k < 10; k++) window.tamsorTest.step(1);
      out.push((performance.now() - t0) / 10);
    }
    return out;
  }, MENU_FRAMES / 10);
  await page.close();
  const sorted = [...times].sort((a, b) => a - b);
  return { mean: times.reduce((a, b) => a + b, 0) / times.length, median: sorted[Math.floor(sorted.length / 2)],
    backToBack: median(batches) };
}

async function main() {
  const { server, port } = await startServer(pageDir);
  const profile = fs.mkdtempSync('/tmp/tamsor-bench-profile-');
  const browser = await launchBrowser(profile);
  try {
    if (!process.env.MENU_ONLY) await frameWeightAndLoad(browser, port);
    if (process.env.FRAMES_ONLY) return;
    await menuComparison(browser, port);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function frameWeightAndLoad(browser, port) {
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
  console.log('## The heaviest game frame: seven tray pieces rocking, a piece held, 51 sparks, the hint on');
  console.log(`native:  ${native.map((r) => r.frameMicros).join(' / ')} us (median ${n})`);
  console.log(`browser: ${web.map((r) => r.frameMicros).join(' / ')} us (median ${w})`);
  console.log(`browser / native: ${(w / n).toFixed(2)} (medians)`);
  // Other jobs share the machine: the fastest round of each side is the one least disturbed.
  const nf = Math.min(...native.map((r) => r.fastest));
  const wf = Math.min(...web.map((r) => r.fastest));
  console.log(`fastest rounds: native ${nf} us, browser ${wf} us, browser / native ${(wf / nf).toFixed(2)}`);
  const sums = new Set([...native, ...web].map((r) => r.checksum));
  console.log(`pixel checksums: ${[...sums].join(', ')}${sums.size === 1 ? ' (the same frame everywhere)' : ' (DIFFERENT)'}`);

  // The parts of a shown frame, each the median of the runs' medians.
  console.log('\n## The parts of a shown frame (us, medians of the runs)');
  console.log('| part | native | browser | browser / native |');
  console.log('|---|---|---|---|');
  const parts = [
    ['idle menu: the frame routine drawing', 'menuDraw'],
    ['idle menu: finding what changed (nothing)', 'menuChanges'],
    ['idle menu: the whole frame as the game runs it (draws held, found done)', 'menuHeld'],
    ['heaviest game frame: the frame routine drawing', 'frameMicros'],
    ['heaviest game frame after the one before: finding what changed', 'gameChanges'],
    ['heaviest game frame: converting the changed parts to the canvas\'s bytes', 'gameConvert'],
    ['every pixel changed (menu against game): finding what changed', 'wholeChanges'],
    ['every pixel changed: converting the whole picture', 'wholeConvert'],
  ];
  for (const [label, key] of parts) {
    const a = median(native.map((r) => r[key]));
    const b = median(web.map((r) => r[key]));
    console.log(`| ${label} | ${a} | ${b} | ${(b / a).toFixed(2)} |`);
  }
  const shownN = ['frameMicros', 'gameChanges', 'gameConvert'].reduce((t, k) => t + median(native.map((r) => r[k])), 0);
  const shownW = ['frameMicros', 'gameChanges', 'gameConvert'].reduce((t, k) => t + median(web.map((r) => r[k])), 0);
  console.log(`| heaviest game frame shown (the three above together; the page's putImageData not included) | ${shownN.toFixed(1)} | ${shownW.toFixed(1)} | ${(shownW / shownN).toFixed(2)} |`);
  console.log(`changed parts of the heaviest game frame: ${web[0].gameRects} rectangle(s), ${web[0].gamePixels} pixels`);

  if (process.env.FRAMES_ONLY) return;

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
}

async function menuComparison(browser, port) {
  // 4. A frame of the idle menu on the page's thread, this build and the older one taking turns.
  const sides = [{ name: 'this build', port }];
  let before = null;
  if (beforeDir) {
    before = await startServer(beforeDir);
    sides.unshift({ name: 'before', port: before.port });
  }
  try {
    const got = new Map(sides.map((side) => [side.name, []]));
    for (let round = 0; round < ROUNDS; round++) {
      for (const side of sides) got.get(side.name).push(await menuFrames(browser, side.port));
    }
    console.log(`\n## A frame of the idle menu on the page (ms, ${MENU_FRAMES} frames a round, ${ROUNDS} rounds)`);
    for (const side of sides) {
      const rounds = got.get(side.name);
      console.log(`${side.name}: mean ${rounds.map((r) => r.mean.toFixed(3)).join(' / ')}; median frame ${rounds.map((r) => r.median.toFixed(3)).join(' / ')} (median of the means ${median(rounds.map((r) => r.mean)).toFixed(3)})`);
      console.log(`${side.name}, back to back: ${rounds.map((r) => r.backToBack.toFixed(3)).join(' / ')} (median ${median(rounds.map((r) => r.backToBack)).toFixed(3)})`);
    }
    if (before) {
      const b = median(got.get('before').map((r) => r.mean));
      const a = median(got.get('this build').map((r) => r.mean));
      console.log(`this build / before: ${(a / b).toFixed(2)} (medians of the means)`);
    }
  } finally {
    if (before) before.server.kill();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
