// app_test.mjs: the page as an app in headless Chromium: installable and playable offline, a
// new build taking over whole, a phone's touch screen in portrait and landscape, the system's
// wish for less motion, the player's own pictures made into the menu's puzzles, every chosen
// canvas compared pixel for pixel with tamsor-sim.
//
//   node app_test.mjs PAGE_DIR BUILD_DIR OUT_DIR SOURCE_DIR
//
// PAGE_DIR is the built page, BUILD_DIR a native build with tamsor-sim and data/, OUT_DIR gets
// the pictures, SOURCE_DIR is the source tree (the service worker's stamping script).
// The pointer the page saw is read back after every press, move and release and given to the
// simulator as the same game pixel, so a phone's small, fractional scale compares exactly too.
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { beginTest, canvasShot, launchBrowser, rawRgb, serveFolder, within } from './page_server.mjs';

const test = beginTest('web_app', 'node app_test.mjs PAGE_DIR BUILD_DIR OUT_DIR SOURCE_DIR', 4);
const [pageDir, buildDir, outDir, sourceDir] = test.args;
const { sim, refDir, log, fail, compare } = test;

const SEED = 1;
const PAUSE_AT = 54;  // the paced loop stops here; the test steps the rest
const TO_MENU = 246;  // frames from there to the menu at rest

// ---- the simulator ----
function runSim(lines, cwd = buildDir) {
  const out = execFileSync(sim, [], { cwd, input: lines.join('\n') + '\n', maxBuffer: 1 << 28 });
  const frames = [];
  let pieces = null;
  for (const line of out.toString().split('\n')) {
    if (line.startsWith('[')) pieces = JSON.parse(line);
    else if (line.startsWith('{"closed"')) continue;
    else if (line.startsWith('{')) frames.push(JSON.parse(line));
  }
  return { frames, pieces, last: frames[frames.length - 1] };
}

// ---- a player: the page's events and the simulator's script side by side ----
// Every pointer event the page gets is noted (before the page's own handlers), so the game
// pixel it maps to is known exactly.
const notePointer = () => {
  window.tamsorLastPointer = null;
  for (const type of ['pointerdown', 'pointermove', 'pointerup']) {
    window.addEventListener(type, (e) => {
      if (e.isPrimary) window.tamsorLastPointer = { x: e.clientX, y: e.clientY };
    }, { capture: true });
  }
};

class Player {
  constructor(page, prefix) {
    this.page = page;
    this.lines = [...prefix];
    this.shots = [];
  }

  async init() {
    this.cdp = await this.page.target().createCDPSession();
  }

  // Where game pixel (x, y)'s middle is on the page now, in CSS pixels.
  async client(x, y) {
    const r = await this.page.evaluate(() => {
      const b = document.getElementById('game').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    return [r.left + ((x + 0.5) * r.width) / 800, r.top + ((y + 0.5) * r.height) / 600];
  }

  // The browser hands touch moves over with the next animation frame: two go by before the
  // page's pointer is read back and written into the script as a move.
  async settle() {
    await this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const seen = await this.page.evaluate(() => {
      const p = window.tamsorLastPointer;
      const b = document.getElementById('game').getBoundingClientRect();
      return p && { x: Math.floor(((p.x - b.left) * 800) / b.width), y: Math.floor(((p.y - b.top) * 600) / b.height) };
    });
    if (!seen) throw new Error('the page saw no pointer event');
    this.lines.push(`move ${seen.x} ${seen.y}`);
    return seen;
  }

  async frames(n) {
    const ran = await this.page.evaluate((k) => window.tamsorTest.step(k), n);
    if (ran !== n) throw new Error(`the page ran ${ran} of ${n} frames`);
    this.lines.push(`frames ${n}`);
  }

  async touch(type, x, y) {
    const points = type === 'touchEnd' ? [] : [{ x, y, radiusX: 1, radiusY: 1, force: 1, id: 1 }];
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  async fingerDown(x, y) {
    const at = await this.client(x, y);
    this.last = at;
    await this.touch('touchStart', ...at);
    await this.settle();
    this.lines.push('press');
  }

  async fingerMove(x, y) {
    const at = await this.client(x, y);
    this.last = at;
    await this.touch('touchMove', ...at);
    await this.settle();
  }

  async fingerUp() {
    await this.touch('touchEnd');
    await this.settle();
    this.lines.push('release');
  }

  async tap(x, y, hold = 3) {
    await this.fingerDown(x, y);
    await this.frames(hold);
    await this.fingerUp();
  }

  async mouseMove(x, y) {
    await this.page.mouse.move(...(await this.client(x, y)));
    await this.settle();
  }

  async click(x, y, hold = 3) {
    await this.mouseMove(x, y);
    await this.page.mouse.down();
    this.lines.push('press');
    await this.frames(hold);
    await this.page.mouse.up();
    await this.settle();
    this.lines.push('release');
  }

  async shot(name) {
    await canvasShot(this.page, path.join(outDir, `${name}.png`));
    this.lines.push(`shot ${path.join(refDir, name)}.png`);
    this.shots.push(name);
  }

  // The simulator's run of the script so far (its shots written).
  simulate(extra = []) {
    return runSim([...this.lines, ...extra]);
  }

  // Runs the simulator and compares every shot; returns its run.
  check(what, cwd = buildDir) {
    const run = runSim(this.lines, cwd);
    for (const name of this.shots) {
      const difference = compare(name);
      if (difference) fail(`${what}: ${difference}`); else log(`${what}: ${name} has the same pixels as tamsor-sim`);
    }
    this.shots = [];
    return run;
  }
}

// Opens the page at ADDRESS paused at PAUSE_AT with the deal's seed; returns a Player whose
// script has run the same frames. PREFIX lines go first (the simulator's settings).
async function openPaused(page, address, prefix = []) {
  await page.evaluateOnNewDocument(notePointer);
  await page.goto(`${address}?pauseAt=${PAUSE_AT}&seed=${SEED}`, { waitUntil: 'load', timeout: 60000 });
  return followPaused(page, prefix);
}

async function followPaused(page, prefix = []) {
  // A page that a new build takes over starts again: its first document may go mid-question.
  await within(60, `the paced loop at frame ${PAUSE_AT}`, () => page.evaluate(() => !!window.tamsorTest && window.tamsorTest.paused())
    .catch(() => false));
  const player = new Player(page, [`seed ${SEED}`, ...prefix, `frames ${PAUSE_AT}`]);
  await player.init();
  return player;
}

// EXPECTED: console errors that are the test's own doing (a box's text goes to the console too).
function watchConsole(page, what, expected = []) {
  page.on('console', (m) => {
    if (m.type() === 'error' && !expected.some((e) => m.text().startsWith(e))) fail(`${what}: console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => fail(`${what}: page error: ${e.message}`));
}

const sha256 = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

// The files a build's worker keeps and its hash, read from its sw.js.
function workerOf(dir) {
  const text = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const build = /const BUILD = '([0-9a-f]+)';/.exec(text);
  const files = [...text.matchAll(/^ {2}'([^']+)': '([0-9a-f]{64})',$/gm)].map((m) => m[1]);
  if (!build || files.length === 0) throw new Error(`${dir}/sw.js names no build or no files`);
  return { build: build[1], files };
}

// ---- 1. installable, offline, a new build ----
// A page visited once is installable (Chromium reports nothing against it); with the server
// gone it reloads from its worker and reaches the menu the simulator draws; a rebuilt page
// with one changed file, once its worker is installed, is the whole page after one restart.
// Without service workers at all the page plays as before.
async function installedPage(browser) {
  const first = path.join(outDir, 'build-a');
  const second = path.join(outDir, 'build-b');
  fs.cpSync(pageDir, first, { recursive: true });
  fs.cpSync(pageDir, second, { recursive: true });
  // The second build: one changed file, its worker stamped again as the build does.
  fs.appendFileSync(path.join(second, 'tamsor.js'), '\nwindow.tamsorRebuilt = true;\n');
  const { files } = workerOf(first);
  execFileSync('cmake', [`-DPAGE_DIR=${second}`, `-DFILES=${files.join(';')}`,
    `-DWORKER=${path.join(sourceDir, 'web', 'service_worker.js')}`, '-P', path.join(sourceDir, 'web', 'stamp_worker.cmake')]);
  const a = workerOf(first);
  const b = workerOf(second);
  if (a.build === b.build) fail(`the rebuilt page's worker has the first build's hash ${a.build}`);
  // Hashing is by content: stamping the same files again gives the same worker.
  const again = path.join(outDir, 'build-a-again');
  fs.cpSync(first, again, { recursive: true });
  fs.rmSync(path.join(again, 'sw.js'));
  execFileSync('cmake', [`-DPAGE_DIR=${again}`, `-DFILES=${files.join(';')}`,
    `-DWORKER=${path.join(sourceDir, 'web', 'service_worker.js')}`, '-P', path.join(sourceDir, 'web', 'stamp_worker.cmake')]);
  if (workerOf(again).build !== a.build) fail('the same files stamped twice gave two builds');

  const requests = [];
  let server = await serveFolder(first, 0, requests);
  const port = server.port;
  const address = `http://127.0.0.1:${port}/`;
  const openAppPage = async () => {
    const opened = await browser.newPage();
    await opened.setViewport({ width: 1000, height: 750 });
    watchConsole(opened, 'installed page');
    opened.on('requestfailed', (r) => {
      // With the server gone only the browser's own check for a new worker may fail.
      if (!r.url().endsWith('/sw.js')) fail(`installed page: request failed: ${r.url()}`);
    });
    await opened.evaluateOnNewDocument(notePointer);
    return opened;
  };
  let page = await openAppPage();
  try {
    // The first visit: the worker installs and keeps every file.
    await page.goto(`${address}?pauseAt=${PAUSE_AT}&seed=${SEED}`, { waitUntil: 'load', timeout: 60000 });
    await within(60, 'the worker active and in control', () => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller);
    }));
    const cdp = await page.target().createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length !== 0) fail(`Chromium's installability errors: ${JSON.stringify(installabilityErrors)}`);
    else log('installable: Chromium reports no installability errors');
    const manifest = await cdp.send('Page.getAppManifest');
    if (manifest.errors.length !== 0) fail(`the manifest's errors: ${JSON.stringify(manifest.errors)}`);
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const out = {};
      for (const name of names) out[name] = (await (await caches.open(name)).keys()).length;
      return out;
    });
    if (JSON.stringify(kept) !== JSON.stringify({ [`tamsor-${a.build}`]: a.files.length })) {
      fail(`after the first visit the caches are ${JSON.stringify(kept)}, not the ${a.files.length} files of tamsor-${a.build}`);
    }

    // The network gone: the page reloads from its worker and reaches the menu.
    await server.close();
    const served = requests.length;
    await page.reload({ waitUntil: 'load', timeout: 60000 });
    const offline = await followPaused(page);
    await offline.mouseMove(700, 300);
    await offline.frames(TO_MENU);
    await offline.shot('offline_menu');
    offline.check('offline');
    if (requests.length !== served) fail(`offline, the server still answered ${requests.slice(served).join(', ')}`);
    await page.screenshot({ path: path.join(outDir, 'page_offline_menu.png') });

    // The second build served at the same address: the running page finds it (as the browser
    // does by itself when it starts the page or checks later) and installs it beside the first;
    // the page plays on as the first build.
    server = await serveFolder(second, port, requests);
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await within(60, 'the second build installed and waiting', () => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.waiting && r.waiting.state === 'installed');
    }));
    if (await page.evaluate(() => window.tamsorRebuilt === true)) fail('the running page turned into the second build');
    if ((await page.evaluate(() => window.tamsorTest.step(1))) !== 1) fail('the first build stopped running as the second installed');

    // One restart (the app closed and started again): the second build whole.
    await page.close();
    page = await openAppPage();
    await page.goto(`${address}?pauseAt=${PAUSE_AT}&seed=${SEED}`, { waitUntil: 'load', timeout: 60000 });
    const rebuilt = await followPaused(page);
    const now = await page.evaluate(async (files) => {
      const out = { rebuilt: window.tamsorRebuilt === true, caches: await caches.keys(), sums: {}, worker: '' };
      const r = await navigator.serviceWorker.getRegistration();
      out.worker = navigator.serviceWorker.controller ? navigator.serviceWorker.controller.scriptURL : 'none';
      out.active = r && r.active ? r.active.scriptURL : 'none';
      const cache = await caches.open(out.caches[0] || 'none');
      for (const name of files) {
        const response = await cache.match(name);
        if (!response) continue;
        const sum = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
        out.sums[name] = Array.from(new Uint8Array(sum), (x) => x.toString(16).padStart(2, '0')).join('');
      }
      // What the page itself loaded, each file as it came to the page.
      out.loaded = {};
      for (const name of ['index.html', 'tamsor.js', 'game.js', 'game.wasm']) {
        const response = await fetch(name);
        const sum = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
        out.loaded[name] = Array.from(new Uint8Array(sum), (x) => x.toString(16).padStart(2, '0')).join('');
      }
      return out;
    }, b.files);
    if (!now.rebuilt) fail('after one restart the page still runs the first build\'s tamsor.js');
    if (JSON.stringify(now.caches) !== JSON.stringify([`tamsor-${b.build}`])) fail(`after the restart the caches are ${JSON.stringify(now.caches)}, not tamsor-${b.build} alone`);
    const wrong = b.files.filter((name) => now.sums[name] !== sha256(path.join(second, name)));
    if (wrong.length !== 0) fail(`after the restart these files are not the second build's: ${wrong.join(', ')}`);
    const wrongLoaded = Object.keys(now.loaded).filter((name) => now.loaded[name] !== sha256(path.join(second, name)));
    if (wrongLoaded.length !== 0) fail(`after the restart the page has the first build's ${wrongLoaded.join(', ')}`);
    await rebuilt.mouseMove(700, 300);
    await rebuilt.frames(TO_MENU);
    await rebuilt.shot('rebuilt_menu');
    rebuilt.check('the second build');
    if (now.rebuilt && wrong.length === 0 && wrongLoaded.length === 0) {
      log(`a new build (${a.build} to ${b.build}, tamsor.js changed): after one restart all ${b.files.length} files are the new build's, one cache left`);
    }
  } finally {
    await page.close();
    await server.close();
  }

  // A browser without service workers: the page plays as before.
  const plain = await browser.newPage();
  await plain.setViewport({ width: 1000, height: 750 });
  watchConsole(plain, 'without service workers');
  const bare = await serveFolder(pageDir);
  try {
    await plain.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'serviceWorker', { get: () => undefined });
    });
    const player = await openPaused(plain, `http://127.0.0.1:${bare.port}/`);
    await player.mouseMove(700, 300);
    await player.frames(TO_MENU);
    await player.shot('no_worker_menu');
    player.check('without service workers');
    const said = await plain.evaluate(() => window.tamsorTest.offline());
    if (said.registration !== 'no service workers here') fail(`without service workers the page says ${JSON.stringify(said)}`);
  } finally {
    await plain.close();
    await bare.close();
  }
}

// ---- 2. a phone ----
// Touch only, 390 x 844 at three device pixels to the CSS pixel, then turned to landscape: the
// canvas fits with its shape, a finger drags a piece to its place and it is placed, the page
// never scrolls or zooms, and the console stays clean.
async function phone(browser) {
  const server = await serveFolder(pageDir);
  const page = await browser.newPage();
  watchConsole(page, 'phone');
  const portrait = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const landscape = { ...portrait, width: 844, height: 390, isLandscape: true };
  const still = async (what) => {
    const s = await page.evaluate(() => {
      const c = document.getElementById('game');
      const b = c.getBoundingClientRect();
      const v = window.visualViewport;
      return { scrollX: window.scrollX, scrollY: window.scrollY, top: document.scrollingElement.scrollTop,
        scale: v ? v.scale : 1, offset: v ? [v.offsetLeft, v.offsetTop] : [0, 0],
        box: [b.left, b.top, b.width, b.height], pixels: [c.width, c.height],
        viewport: [window.innerWidth, window.innerHeight], selected: String(window.getSelection()),
        crisp: getComputedStyle(c).imageRendering };
    });
    if (s.scrollX !== 0 || s.scrollY !== 0 || s.top !== 0 || s.scale !== 1 || s.offset[0] !== 0 || s.offset[1] !== 0) {
      fail(`phone, ${what}: the page moved: ${JSON.stringify(s)}`);
    }
    if (s.selected !== '') fail(`phone, ${what}: text selected: "${s.selected}"`);
    const [left, top, width, height] = s.box;
    if (s.pixels[0] !== 800 || s.pixels[1] !== 600) fail(`phone, ${what}: the canvas has ${s.pixels} pixels`);
    if (s.crisp !== 'pixelated') fail(`phone, ${what}: the canvas is shown ${s.crisp}, not pixel by pixel`);
    if (Math.abs(width * 3 - height * 4) > 1 || left < -0.5 || top < -0.5 || left + width > s.viewport[0] + 0.5 ||
        top + height > s.viewport[1] + 0.5) {
      fail(`phone, ${what}: the canvas at ${s.box} does not fit ${s.viewport} with its shape`);
    }
    // It fills the viewport's width or the height above the bar.
    if (!(Math.abs(width - s.viewport[0]) < 1 || Math.abs(height - (s.viewport[1] - 26)) < 1)) {
      fail(`phone, ${what}: the canvas at ${s.box} is smaller than ${s.viewport} allows`);
    }
    return s;
  };
  // The first piece in the tray dragged by a finger to its place, at the page's current size.
  const placeOne = async (player, name) => {
    const run = player.simulate(['pieces']);
    const inTray = run.pieces.filter((p) => p.state === 1).sort((p, q) => p.y - q.y);
    const piece = inTray[0];
    const offset = run.last.trayOffset;
    await player.fingerDown(piece.x, piece.y - offset);
    await player.frames(2);
    await player.fingerMove(400, 250);
    await player.frames(2);
    await player.fingerMove(piece.boardX + 45, piece.boardY + 45);
    await player.frames(2);
    await player.fingerUp();
    await player.frames(30);
    await player.shot(name);
    const left = await page.evaluate(() => window.tamsorTest.piecesLeft());
    const after = player.check('phone');
    if (left !== run.last.piecesLeft - 1 || after.last.piecesLeft !== left) {
      fail(`phone, ${name}: ${left} pieces left on the page, ${after.last.piecesLeft} in the simulator, ${run.last.piecesLeft} before the drag`);
    } else {
      log(`phone, ${name}: the piece dragged by a finger is placed (${left} left)`);
    }
  };
  try {
    await page.emulate({ viewport: portrait, userAgent: await (await browser.userAgent()).replace('Headless', '') });
    const player = await openPaused(page, `http://127.0.0.1:${server.port}/`);
    await still('portrait, at the intro');
    await player.frames(TO_MENU);
    await player.tap(450, 380);
    await player.frames(1);
    await player.tap(500, 558);
    await player.frames(40);
    await still('portrait, a new game');
    await page.screenshot({ path: path.join(outDir, 'page_phone_portrait.png') });
    await placeOne(player, 'phone_portrait');
    await still('portrait, after the drag');

    await page.setViewport(landscape);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await still('landscape');
    await placeOne(player, 'phone_landscape');
    await still('landscape, after the drag');
    await page.screenshot({ path: path.join(outDir, 'page_phone_landscape.png') });
  } finally {
    await page.close();
    await server.close();
  }
}

// ---- 3. less motion ----
// A system that asks for reduced motion: the new game's sparks and rocking start off (the
// simulator's `motion reduced` frames, its switches off), and the toolbar's switches still
// turn them on.
async function reducedMotion(browser) {
  const server = await serveFolder(pageDir);
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 750 });
  watchConsole(page, 'reduced motion');
  try {
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    const player = await openPaused(page, `http://127.0.0.1:${server.port}/`, ['motion reduced']);
    if (!(await page.evaluate(() => window.tamsorTest.motionReduced()))) fail('the page did not see the wish for reduced motion');
    await player.mouseMove(700, 300);
    await player.frames(TO_MENU);
    await player.click(450, 380);
    await player.frames(1);
    await player.click(500, 558);
    await player.frames(40);
    await player.mouseMove(300, 300);
    await player.frames(20);
    await player.shot('calm_game');
    await player.click(600, 300);  // a press on the board: no burst of sparks
    await player.frames(10);
    await player.shot('calm_press');
    const calm = player.check('reduced motion');
    if (calm.last.particlesOn || calm.last.wobbleOn) fail(`with reduced motion the game starts with ${JSON.stringify({ particlesOn: calm.last.particlesOn, wobbleOn: calm.last.wobbleOn })}`);
    // The switches turn them on.
    await player.click(170, 18, 2);
    await player.frames(4);
    await player.click(200, 18, 2);
    await player.mouseMove(300, 300);
    await player.frames(20);
    await player.shot('moving_again');
    const moving = player.check('reduced motion, switched on');
    if (!moving.last.particlesOn || !moving.last.wobbleOn) fail('the switches did not turn the sparks and the rocking on');
    else log('reduced motion: the game starts with the sparks and the rocking off; the switches turn them on');
  } finally {
    await page.close();
    await server.close();
  }
}


// ---- 4. the player's own pictures ----
// The pictures inside a list file (.dxg), each as raw RGB through ImageMagick.
function listPictures(file, where) {
  const b = fs.readFileSync(file);
  if (b.length < 12) throw new Error(`${file} is no list`);
  const count = b.readUInt32LE(8);
  const out = [];
  let at = 12;
  for (let i = 0; i < count; i++) {
    at += 16 + 1 + 4;
    const w = b.readUInt32LE(at);
    const h = b.readUInt32LE(at + 4);
    const size = b.readUInt32LE(at + 8);
    at += 12;
    const png = path.join(where, `item-${i}.png`);
    fs.writeFileSync(png, b.subarray(at, at + size));
    at += size;
    out.push({ w, h, rgb: rawRgb(png) });
  }
  return out;
}

// How the pictures of two lists differ: items, pixels differing, the largest channel difference.
function listDifference(a, b, where) {
  fs.mkdirSync(path.join(where, 'a'), { recursive: true });
  fs.mkdirSync(path.join(where, 'b'), { recursive: true });
  const pa = listPictures(a, path.join(where, 'a'));
  const pb = listPictures(b, path.join(where, 'b'));
  if (pa.length !== pb.length) return { shape: `${pa.length} items against ${pb.length}` };
  let pixels = 0;
  let largest = 0;
  for (let i = 0; i < pa.length; i++) {
    if (pa[i].w !== pb[i].w || pa[i].h !== pb[i].h) return { shape: `item ${i} is ${pa[i].w} x ${pa[i].h} against ${pb[i].w} x ${pb[i].h}` };
    const x = pa[i].rgb;
    const y = pb[i].rgb;
    for (let k = 0; k < x.length; k += 3) {
      const d = Math.max(Math.abs(x[k] - y[k]), Math.abs(x[k + 1] - y[k + 1]), Math.abs(x[k + 2] - y[k + 2]));
      if (d) pixels++;
      largest = Math.max(largest, d);
    }
  }
  return { pixels, largest };
}

// A ./data for the simulator: the built-in lists with puzzle N from LISTS[N] where given.
function dataWith(name, lists) {
  const dir = path.join(outDir, name);
  fs.mkdirSync(path.join(dir, 'data'), { recursive: true });
  for (const f of fs.readdirSync(path.join(buildDir, 'data'))) {
    if (f.endsWith('.dxg')) fs.copyFileSync(path.join(buildDir, 'data', f), path.join(dir, 'data', f));
  }
  lists.forEach((list, n) => { if (list) fs.copyFileSync(list, path.join(dir, 'data', `puzzle${n}.dxg`)); });
  return dir;
}

async function dropFile(page, player, file, x, y) {
  const at = await player.client(x, y);
  await page.evaluate(() => window.tamsorTest.forgetLastPicture());
  await page.evaluate((name, b64, cx, cy) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([bytes], name));
    const canvas = document.getElementById('game');
    canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, clientX: cx, clientY: cy, bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, clientX: cx, clientY: cy, bubbles: true, cancelable: true }));
  }, path.basename(file), fs.readFileSync(file).toString('base64'), ...at);
  return settlePicture(page);
}

async function pickFile(page, file, n) {
  await page.evaluate(() => window.tamsorTest.forgetLastPicture());
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.click(`#picture-${n}`)]);
  await chooser.accept([file]);
  return settlePicture(page);
}

async function settlePicture(page) {
  return within(120, 'the picture made and kept', () => page.evaluate(() => {
    const p = window.tamsorTest.pictures();
    return p.last !== null && p.pending === 0 ? p : null;
  }));
}

// The list the page keeps for picture N, read out of its IndexedDB into FILE.
async function keptList(page, n, file) {
  const b64 = await page.evaluate((key) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tamsor', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('pictures').objectStore('pictures').get(key);
      get.onsuccess = () => {
        open.result.close();
        const bytes = get.result;
        if (!bytes) return resolve(null);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        resolve(btoa(text));
      };
      get.onerror = () => reject(get.error);
    };
  }), `tamsor-picture:/:puzzle${n}.dxg`);
  if (b64 === null) return null;
  fs.writeFileSync(file, Buffer.from(b64, 'base64'));
  return file;
}

// A PNG and a JPEG dropped on the menu's two pictures make them those puzzles, as
// tamsor-make-puzzle makes them on the desktop (the PNG's list picture for picture, the
// JPEG's within the decoders' rounding); a reload keeps them; a text file chosen with the
// bar's button gets the game's box and leaves the puzzle as it was; a PNG chosen with the
// button makes that puzzle; "Built-in pictures" puts the game's own back, also after a reload.
async function ownPictures(browser) {
  const work = path.join(outDir, 'pictures');
  fs.mkdirSync(work, { recursive: true });
  const png = path.join(work, 'Sunset_Hill.png');
  const jpeg = path.join(work, 'Harbour à l’aube.jpg');
  const text = path.join(work, 'notes.txt');
  const other = path.join(work, 'Ørsted “Nørreport”.png');
  execFileSync('convert', ['-size', '720x500', 'gradient:#f0a040-#203080', '-swirl', '200', '(', '-size', '720x500', 'pattern:checkerboard', ')', '-compose', 'multiply', '-composite', png]);
  // A photo's size, over four times the puzzle's each way, with sharp edges (a checkerboard,
  // a red disc, white lettering): a decoder that shrank it in its transform, as libjpeg can,
  // would differ from the page by far more than rounding there.
  execFileSync('convert', ['-seed', '7', '-size', '2600x1950', 'plasma:fractal', '(', '-size', '2600x1950', 'pattern:checkerboard', ')', '-compose', 'multiply', '-composite',
    '-fill', 'red', '-draw', 'circle 1300,975 1300,300', '-fill', 'white', '-pointsize', '120', '-annotate', '+200+400', 'Sharp edges 123', '-quality', '88', jpeg]);
  execFileSync('convert', ['-size', '300x420', 'gradient:#ffffff-#102040', '-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '60%', '+channel', other]);
  fs.writeFileSync(text, 'Not a picture at all.\n');
  const made = (input, title, name) => {
    const out = path.join(work, name);
    execFileSync(path.join(buildDir, 'tools', 'gen_data', 'tamsor-make-puzzle'), [input, title, out]);
    return out;
  };
  const desktopPng = made(png, 'Sunset Hill', 'desktop-png.dxg');
  const desktopJpeg = made(jpeg, 'Harbour à l’aube', 'desktop-jpeg.dxg');
  const desktopOther = made(other, 'Ørsted “Nørreport”', 'desktop-other.dxg');

  const server = await serveFolder(pageDir);
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 750 });
  watchConsole(page, 'own pictures', ['Cannot make a puzzle of "notes.txt"']);
  const address = `http://127.0.0.1:${server.port}/`;
  const toMenu = async () => {
    const player = await openPaused(page, address);
    await player.mouseMove(700, 300);
    await player.frames(TO_MENU);
    return player;
  };
  try {
    let player = await toMenu();
    const onPng = await dropFile(page, player, png, 180, 170);
    const onJpeg = await dropFile(page, player, jpeg, 470, 380);
    if (onPng.last !== 0 || onJpeg.last !== 1) fail(`the drops made pictures ${onPng.last} and ${onJpeg.last}, not 0 and 1`);
    log(`own pictures: made in ${onPng.makeMs.toFixed(0)} ms (the PNG) and ${onJpeg.makeMs.toFixed(0)} ms (the JPEG)`);
    const pagePng = await keptList(page, 0, path.join(work, 'page-png.dxg'));
    const pageJpeg = await keptList(page, 1, path.join(work, 'page-jpeg.dxg'));
    if (!pagePng || !pageJpeg) throw new Error('the page kept no list of the dropped pictures');
    const pngDiff = listDifference(desktopPng, pagePng, path.join(work, 'cmp-png'));
    if (pngDiff.shape || pngDiff.pixels) fail(`the PNG's list differs from tamsor-make-puzzle's: ${JSON.stringify(pngDiff)}`);
    else log('own pictures: the dropped PNG\'s list has tamsor-make-puzzle\'s pictures, every pixel');
    const jpegDiff = listDifference(desktopJpeg, pageJpeg, path.join(work, 'cmp-jpeg'));
    log(`own pictures: the dropped JPEG's list against tamsor-make-puzzle's: ${JSON.stringify(jpegDiff)}`);
    if (jpegDiff.shape || jpegDiff.largest > 6) fail(`the JPEG's list differs from tamsor-make-puzzle's by more than rounding: ${JSON.stringify(jpegDiff)}`);
    const dropped = dataWith('data-dropped', [desktopPng, pageJpeg]);
    await player.frames(1);
    await player.shot('own_dropped');
    player.check('own pictures dropped', dropped);

    // A reload starts with them.
    player = await toMenu();
    await player.shot('own_reloaded');
    player.check('own pictures after a reload', dropped);

    // A text file chosen as a picture: the box, and the puzzle as it was.
    const refused = await pickFile(page, text, 1);
    const box = await page.evaluate(() => window.tamsorTest.errorText());
    if (refused.last !== -2 || !box.startsWith('Cannot make a puzzle of "notes.txt": not a PNG or JPEG picture')) fail(`a text file chosen as a picture gave ${refused.last} and the box "${box}"`);
    else log(`own pictures: a text file gets the box: ${box.split('\n')[0]}`);
    await page.click('#error-ok');
    await player.frames(1);
    await player.shot('own_refused');
    player.check('own pictures, a text file refused', dropped);

    // A PNG with transparency and Windows-1252 quotes in its name, chosen with the button.
    const picked = await pickFile(page, other, 1);
    if (picked.last !== 1) fail(`the button's PNG made picture ${picked.last}, not 1`);
    const pageOther = await keptList(page, 1, path.join(work, 'page-other.dxg'));
    const otherDiff = listDifference(desktopOther, pageOther, path.join(work, 'cmp-other'));
    if (otherDiff.shape || otherDiff.pixels) fail(`the chosen PNG's list differs from tamsor-make-puzzle's: ${JSON.stringify(otherDiff)}`);
    await player.frames(1);
    await player.shot('own_picked');
    player.check('own pictures, one chosen with the button', dataWith('data-picked', [desktopPng, desktopOther]));

    // The built-in pictures back, and still after a reload.
    await page.click('#built-in');
    await within(30, 'the built-in pictures back', () => page.evaluate(() => {
      const p = window.tamsorTest.pictures();
      return p.pending === 0 && !p.kept[0] && !p.kept[1];
    }));
    await player.frames(1);
    await player.shot('own_built_in');
    player.check('the built-in pictures back');
    player = await toMenu();
    await player.shot('own_built_in_reloaded');
    player.check('the built-in pictures after a reload');
    if (await keptList(page, 0, path.join(work, 'none.dxg'))) fail('the built-in button left a kept list');

    // An unfinished game on a picture of the player's own goes on after a reload: the kept list
    // is in place before the kept game is restored, so its lists' fingerprint is the same.
    const again = await dropFile(page, player, png, 470, 380);
    if (again.last !== 1) fail(`the PNG dropped again made picture ${again.last}, not 1`);
    await player.click(470, 380);
    await player.frames(1);
    await player.click(500, 558);
    await player.frames(60);
    if (!(await page.evaluate(() => window.tamsorTest.gameOn()))) fail('no game on a picture of the player\'s own');
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    await page.goto(address, { waitUntil: 'load', timeout: 60000 });
    await within(60, 'the page started again', () => page.evaluate(() => !!window.tamsorTest && window.tamsorTest.started()));
    const resumed = await page.evaluate(() => ({ on: window.tamsorTest.gameOn(), restored: window.tamsorTest.restored() !== null }));
    if (!resumed.on || !resumed.restored || warnings.length) fail(`a game on the player's own picture did not go on after a reload: ${JSON.stringify({ ...resumed, warnings })}`);
    else log('own pictures: a game on the player\'s own picture goes on after a reload');
    // The next page starts with nothing kept.
    await page.evaluate(() => {
      localStorage.clear();
      return new Promise((resolve) => {
        const gone = indexedDB.deleteDatabase('tamsor');
        gone.onsuccess = gone.onerror = gone.onblocked = () => resolve();
      });
    });

    // A storage whose writes fail: one note in the bar, the puzzle made all the same.
    const full = await browser.newPage();
    await full.setViewport({ width: 1000, height: 750 });
    watchConsole(full, 'own pictures, storage full');
    try {
      await full.evaluateOnNewDocument(() => {
        IDBObjectStore.prototype.put = () => { throw new DOMException('The storage is full', 'QuotaExceededError'); };
      });
      const p = await openPaused(full, address);
      await p.mouseMove(700, 300);
      await p.frames(TO_MENU);
      const first = await dropFile(full, p, png, 180, 170);
      const second = await dropFile(full, p, jpeg, 470, 380);
      if (first.last !== 0 || second.last !== 1 || !/cannot be kept.*QuotaExceededError/.test(second.note)) fail(`with a full storage the drops gave ${JSON.stringify([first, second])}`);
      else log(`own pictures: a full storage gives the note "${second.note}" and the puzzles are made`);
      await p.frames(1);
      await p.shot('own_unkept');
      p.check('own pictures in a full storage', dropped);
    } finally {
      await full.close();
    }
  } finally {
    await page.close();
    await server.close();
  }
}

async function main() {
  const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
  const browser = await launchBrowser(profile, ['--window-size=1000,750']);
  try {
    const parts = [['installed page', installedPage], ['phone', phone], ['reduced motion', reducedMotion], ['own pictures', ownPictures]];
    // WEB_APP_ONLY names one part to run alone while working on it.
    for (const [name, part] of parts.filter(([name]) => !process.env.WEB_APP_ONLY || name === process.env.WEB_APP_ONLY)) {
      try {
        await part(browser);
      } catch (e) {
        fail(`${name}: ${e.stack || e}`);
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (test.failed()) {
    console.error(`web_app: pictures and screenshots are in ${outDir}`);
    process.exit(1);
  }
  log(`passed; pictures and screenshots are in ${outDir}`);
}

main().catch((e) => {
  console.error(`web_app: FAIL: ${e.stack || e}`);
  process.exit(1);
});
