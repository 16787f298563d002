// browser_test.mjs: the game's page in headless Chromium, played with the mouse and the keys
// from the intro to the exit button, every chosen frame compared pixel for pixel with what
// tamsor-sim draws after the same input, and every sound the simulator reports checked in the
// page's Web Audio log. Then the unfinished game the page keeps: reloaded, it goes on from the
// kept frame as tamsor-sim's restore of the same bytes does.
//
//   node browser_test.mjs PAGE_DIR BUILD_DIR OUT_DIR
//
// PAGE_DIR is the built page (scripts/build-web.sh), BUILD_DIR a native build with tamsor-sim
// and data/, OUT_DIR gets the canvas pictures, the simulator's and whole-page screenshots.
// The intro runs on the page's own paced loop up to a frame the URL names; from there the test
// steps the game frame by frame, so the frame count, never the clock, decides what is compared.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { beginTest, canvasShot, launchBrowser, startServer, within } from './page_server.mjs';

const test = beginTest('web_browser', 'node browser_test.mjs PAGE_DIR BUILD_DIR OUT_DIR', 3);
const [pageDir, buildDir, outDir] = test.args;
const { sim, refDir, log, fail, compare } = test;

// ---- the script both sides play ----
// Steps: { frames }, { move: [x, y] }, { press }, { release }, { key: 'up'|'down', on },
// { shot: name }. The simulator reads them as its script; the page gets real pointer and key
// events and steps the same frames.
const SEED = 1;
const PAUSE_AT = 54;  // the first caption at its fullest, reached on the paced loop

// The simulator's lines for the steps, after the lines of PREFIX (by default the intro to the
// frame the page's paced loop stops at).
function simScript(steps, prefix = [`seed ${SEED}`, `frames ${PAUSE_AT}`, `shot ${refDir}/intro_c1.png`]) {
  const lines = [...prefix];
  for (const s of steps) {
    if (s.frames !== undefined) lines.push(`frames ${s.frames}`);
    else if (s.move) lines.push(`move ${s.move[0]} ${s.move[1]}`);
    else if (s.press) lines.push('press');
    else if (s.release) lines.push('release');
    else if (s.key) lines.push(`key ${s.key} ${s.on ? 'on' : 'off'}`);
    else if (s.shot) lines.push(`shot ${refDir}/${s.shot}.png`);
    else if (s.pieces) lines.push('pieces');
  }
  return lines.join('\n') + '\n';
}

function runSim(steps, prefix) {
  const out = execFileSync(sim, [], { cwd: buildDir, input: simScript(steps, prefix), maxBuffer: 1 << 28 });
  const frames = [];
  let pieces = null;
  let closed = false;
  for (const line of out.toString().split('\n')) {
    if (line.startsWith('[')) pieces = JSON.parse(line);
    else if (line.startsWith('{"closed"')) closed = true;
    else if (line.startsWith('{')) frames.push(JSON.parse(line));
  }
  return { frames, pieces, closed };
}

const click = (x, y, hold) => [{ move: [x, y] }, { press: true }, { frames: hold }, { release: true }];

// Intro, menu, a new game of picture 1, the toolbar's music button, the scroll keys down and
// back up, then the pieces as they are now.
const opening = [
  { move: [700, 300] }, { frames: 120 }, { shot: 'intro_c2' },
  { frames: 79 }, { shot: 'intro_shutter' },
  { frames: 47 }, { shot: 'menu0' },
  // The first gesture: the click that chooses picture 1 also lets the page make sound.
  { move: [450, 380] }, { press: true, unlock: true }, { frames: 3 }, { release: true },
  { frames: 1 }, { shot: 'menu1' },
  ...click(500, 558, 3), { frames: 40 }, { move: [300, 300] }, { frames: 1 }, { shot: 'game' },
  ...click(140, 18, 2), { move: [300, 300] }, { frames: 10 }, { shot: 'game_quiet' },
  { key: 'down', on: true }, { frames: 12 }, { key: 'down', on: false }, { frames: 1 },
  { shot: 'scrolled' },
  { key: 'up', on: true }, { frames: 20 }, { key: 'up', on: false }, { frames: 1 },
  { pieces: true },
];

// With the table as the game has it now: the piece in the second tray slot is dropped away
// from its place (back to the tray), the one in the first onto its place (it snaps in).
function dragSteps(pieces, trayOffset) {
  const inTray = pieces.map((p, i) => ({ ...p, i })).filter((p) => p.state === 1)
    .sort((a, b) => a.y - b.y);
  if (inTray.length < 2) throw new Error('fewer than two pieces in the tray');
  const [first, second] = inTray;
  const away = Math.abs(second.boardX + 45 - 300) < 40 && Math.abs(second.boardY + 45 - 300) < 40
    ? [450, 200] : [300, 300];
  // The first drag with a finger (down, move, up), as on a tablet; the second with the mouse.
  return [
    { move: [second.x, second.y - trayOffset] }, { press: true, finger: true }, { frames: 2 },
    { move: [400, 250] }, { frames: 2 }, { shot: 'dragging' },
    { move: away }, { frames: 2 }, { release: true }, { frames: 2 }, { shot: 'back_to_tray' },
    { move: [first.x, first.y - trayOffset] }, { press: true }, { frames: 2 },
    { move: [first.boardX + 45, first.boardY + 45] }, { frames: 2 }, { release: true },
    { frames: 30 }, { move: [300, 300] }, { frames: 1 }, { shot: 'placed' },
  ];
}

// Every other piece with the placing aid: armed on the toolbar, the piece in the top slot
// picked up (the press slides across both columns of the slot, so it finds the piece in
// either) and dropped anywhere on the board; then the tray closes up. The last one finishes
// the puzzle.
function placeSteps(count) {
  const steps = [];
  for (let k = 0; k < count; k++) {
    steps.push(...click(84, 18, 2), { frames: 2 },
      { move: [700, 80] }, { press: true }, { frames: 2 }, { move: [740, 80] }, { frames: 2 },
      { move: [300, 300] }, { frames: 2 }, { release: true }, { frames: 24 });
  }
  return steps;
}
// While the game is on the page keeps it; the finished puzzle is no longer kept.
function finishSteps(count) {
  return [{ kept: true }, ...placeSteps(count), { frames: 60 }, { shot: 'finished' }, { kept: false }];
}

// The placing aid armed, back to the menu and the exit.
const closing = [
  ...click(84, 18, 2), { move: [300, 300] }, { frames: 10 }, { shot: 'aid_armed' },
  ...click(56, 18, 3), { frames: 40 }, { shot: 'menu_again' },
  ...click(160, 558, 3), { frames: 80 },
];

// ---- the browser ----
// The storage key the page keeps its unfinished game under, and the kept text (null: none).
const keptText = (page) => page.evaluate(() => localStorage.getItem(window.tamsorTest.keepKeys().key));

// Plays STEPS on PAGE as a player's pointer and keys, stepping the frames; returns the names of
// the canvas pictures it wrote to OUT_DIR. A { kept } step checks whether the page keeps a game.
async function playSteps(page, steps) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('game').getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / 800 };
  });
  const client = (x, y) => [box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale];
  const shots = [];
  let pointer = client(0, 0);
  let finger = false;  // a finger is down: moves and the release are the finger's
  for (const s of steps) {
    if (s.frames !== undefined) {
      await page.evaluate((n) => window.tamsorTest.step(n), s.frames);
    } else if (s.move) {
      pointer = client(...s.move);
      if (finger) {
        await page.touchscreen.touchMove(...pointer);
        // The browser hands continuous touch moves to the page with the next animation
        // frame: let two go by, so the move is in before the frames are stepped.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      } else {
        await page.mouse.move(...pointer);
      }
    } else if (s.press && s.finger) {
      finger = true;
      await page.touchscreen.touchStart(...pointer);
    } else if (s.release && finger) {
      finger = false;
      await page.touchscreen.touchEnd();
    } else if (s.press) {
      await page.mouse.down();
      if (s.unlock) {
        await within(10, 'Web Audio running after the first click',
          () => page.evaluate(() => window.tamsorTest.audioState() === 'running'));
      }
    } else if (s.release) {
      await page.mouse.up();
    } else if (s.key) {
      const key = s.key === 'up' ? 'ArrowUp' : 'ArrowDown';
      if (s.on) await page.keyboard.down(key); else await page.keyboard.up(key);
    } else if (s.shot) {
      await canvasShot(page, path.join(outDir, `${s.shot}.png`));
      shots.push(s.shot);
      if (['menu0', 'game', 'placed', 'finished'].includes(s.shot)) {
        await page.screenshot({ path: path.join(outDir, `page_${s.shot}.png`) });
      }
    } else if (s.kept !== undefined) {
      const frames = await page.evaluate(() => window.tamsorTest.frames());
      const kept = (await keptText(page)) !== null;
      if (kept !== s.kept) fail(`at frame ${frames} the page ${kept ? 'keeps' : 'does not keep'} a game`);
    }
  }
  return shots;
}

// A page sent behind another tab and brought back: silent and without frames while hidden,
// then on a new timeline at 60 frames a second, with no burst of the frames it missed.
async function hiddenTab(browser, port) {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') fail(`hidden tab: console error: ${m.text()}`); });
  page.on('pageerror', (e) => fail(`hidden tab: page error: ${e.message}`));
  try {
    await page.goto(`http://127.0.0.1:${port}/`, { waitUntil: 'load', timeout: 60000 });
    await page.bringToFront();
    // A click on the bar beside the canvas (800 x 600 here): the gesture that lets the page
    // make sound, and nothing the game sees.
    await page.mouse.click(5, 590);
    await within(10, 'Web Audio running after a click', () => page.evaluate(() => window.tamsorTest.audioState() === 'running'));
    await within(30, 'thirty frames on the paced loop', () => page.evaluate(() => window.tamsor.frames >= 30));
    const front = await page.evaluate(() => window.tamsorTest.focusState());
    if (!(front.visible && front.focused && front.gain > 0)) fail(`in front the page is ${JSON.stringify(front)}`);

    const other = await browser.newPage();
    await other.bringToFront();
    await within(10, 'the page hidden behind another tab', () => page.evaluate(() => !window.tamsorTest.focusState().visible));
    const behind = await page.evaluate(() => window.tamsorTest.focusState());
    if (behind.gain !== 0) fail(`hidden, the page's mix is at ${behind.gain}, not silent`);
    const hiddenAt = await page.evaluate(() => window.tamsor.frames);
    await new Promise((r) => setTimeout(r, 1000));
    const hiddenAfter = await page.evaluate(() => window.tamsor.frames);
    if (hiddenAfter !== hiddenAt) fail(`${hiddenAfter - hiddenAt} frames ran while the page was hidden`);

    await page.bringToFront();
    await other.close();
    await within(10, 'the page in front again', () => page.evaluate(() => window.tamsorTest.focusState().visible));
    const backAt = await page.evaluate(() => ({ frames: window.tamsor.frames, time: performance.now() }));
    await new Promise((r) => setTimeout(r, 1000));
    const later = await page.evaluate(() => ({ frames: window.tamsor.frames, time: performance.now() }));
    const ran = later.frames - backAt.frames;
    const allowed = ((later.time - backAt.time) / 1000) * 60 + 5;
    if (ran > allowed) fail(`${ran} frames ran in the ${(later.time - backAt.time).toFixed(0)} ms after the page came back: a burst`);
    if (ran === 0) fail('no frames ran after the page came back');
    const again = await page.evaluate(() => window.tamsorTest.focusState());
    if (!(again.gain > 0)) fail(`back in front the mix stays at ${again.gain}`);
    log(`hidden behind another tab: silent, no frames; back: ${ran} frames in ${(later.time - backAt.time).toFixed(0)} ms`);
  } finally {
    await page.close();
  }
}

// A page whose layout list is missing: the same error box as the desktop's, over the page and
// on the console, and no frame runs.
async function missingList(browser) {
  const dir = fs.mkdtempSync(path.join(outDir, 'missing-'));
  fs.cpSync(pageDir, dir, { recursive: true });
  fs.rmSync(path.join(dir, 'data', 'layout.dxg'));
  // The desktop's text, from the simulator started in a folder without the list; the page's
  // lists live in /data, so the folder part of the path is the only difference.
  const simDir = fs.mkdtempSync(path.join(outDir, 'sim-missing-'));
  fs.cpSync(path.join(dir, 'data'), path.join(simDir, 'data'), { recursive: true });
  const run = spawnSync(sim, [], { cwd: simDir, input: 'frames 1\n' });
  const desktop = run.stderr.toString().trim().split('\n')[0].replace(simDir, '');
  const { server, port } = await startServer(dir);
  const page = await browser.newPage();
  const consoleErrors = [];
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  try {
    await page.goto(`http://127.0.0.1:${port}/`, { waitUntil: 'load', timeout: 60000 });
    const text = await within(30, 'the error box', () => page.evaluate(() => window.tamsorTest.errorText()));
    if (!desktop.startsWith('Cannot open file "/data/layout.dxg"')) fail(`the simulator's text was ${desktop}`);
    if (text !== desktop) fail(`the error box says "${text}", the desktop "${desktop}"`);
    if (!consoleErrors.includes(desktop)) fail(`the console lacks "${desktop}": ${consoleErrors.join(' | ')}`);
    await new Promise((r) => setTimeout(r, 300));
    const frames = await page.evaluate(() => window.tamsorTest.frames());
    if (frames !== 0) fail(`${frames} frames ran without the layout list`);
    await page.screenshot({ path: path.join(outDir, 'page_missing_list.png') });
    log(`without layout.dxg: the box and the console say "${text}", no frame runs`);
  } finally {
    await page.close();
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(simDir, { recursive: true, force: true });
  }
}

// The unfinished game kept by the page (its own server: an origin, so a storage, of its own).
// A game with the rocking and the sparks off is played to two placed pieces; hidden, the page
// keeps it; reloaded, it goes on from the kept frame: the canvas one frame later is
// tamsor-sim's after `restore` of the same bytes, the music plays again from the first click,
// and the next placement's sounds are the simulator's. Then `?fresh` in another tab starts at
// the intro and leaves the kept game alone; the menu button removes it; a damaged one (or one
// that is no base64) is moved aside with the reason on the console and the game starts anew;
// a storage that refuses to save says so once and the game plays on.
async function keptGame(browser) {
  const { server, port } = await startServer(pageDir);
  const address = `http://127.0.0.1:${port}/`;
  const pages = [];
  const warnings = [];
  async function openPage(query, setup) {
    const page = await browser.newPage();
    pages.push(page);
    await page.setViewport({ width: 1000, height: 750, hasTouch: true });
    page.on('console', (m) => {
      if (m.type() === 'error') fail(`kept game: console error: ${m.text()}`);
      if (m.type() === 'warning') warnings.push(m.text());
    });
    page.on('pageerror', (e) => fail(`kept game: page error: ${e.message}`));
    if (setup) await page.evaluateOnNewDocument(setup);
    await page.goto(address + query, { waitUntil: 'load', timeout: 60000 });
    await page.bringToFront();
    await within(60, 'the page started', () => page.evaluate(() => window.tamsorTest.started()));
    return page;
  }
  const state = (page) => page.evaluate(() => ({ frames: window.tamsorTest.frames(), on: window.tamsorTest.gameOn(),
    left: window.tamsorTest.piecesLeft(), restored: window.tamsorTest.restored() }));
  const hideAndShow = async (page) => {
    const other = await browser.newPage();
    await other.bringToFront();
    await within(10, 'the page hidden', () => page.evaluate(() => document.visibilityState === 'hidden'));
    await other.close();
    await page.bringToFront();
    await within(10, 'the page shown again', () => page.evaluate(() => document.visibilityState === 'visible'));
  };
  try {
    // 1. A game with a still screen: the rocking and the sparks off, two pieces placed, the
    // pointer resting on the board.
    const query = `?pauseAt=${PAUSE_AT}&seed=${SEED}`;
    const first = await openPage(query);
    await within(60, `the paced loop at frame ${PAUSE_AT}`, () => first.evaluate(() => window.tamsorTest.paused()));
    if ((await keptText(first)) !== null) fail('a new page keeps a game before any was played');
    const play = [
      { move: [700, 300] }, { frames: 246 }, { kept: false },
      ...click(450, 380, 3), { frames: 1 }, ...click(500, 558, 3), { frames: 40 }, { kept: true },
      ...click(170, 18, 2), { frames: 8 }, ...click(200, 18, 2), { frames: 8 },
      ...placeSteps(2), { move: [300, 300] }, { frames: 30 },
    ];
    await playSteps(first, play);
    const before = await state(first);
    if (!before.on || before.left !== 106) fail(`after two placements the page has ${JSON.stringify(before)}`);
    const atPlacement = await keptText(first);
    await hideAndShow(first);
    const kept = await keptText(first);
    if (kept === null || kept === atPlacement) fail('hiding the page did not keep the game as it was then');
    const file = path.join(outDir, 'kept.snapshot');
    fs.writeFileSync(file, Buffer.from(kept || '', 'base64'));

    // 2. Reloaded: the same frame, the same picture one frame later as tamsor-sim's.
    await first.reload({ waitUntil: 'load', timeout: 60000 });
    await within(60, 'the reloaded page started', () => first.evaluate(() => window.tamsorTest.started() && window.tamsorTest.paused()));
    const after = await state(first);
    const times = await first.evaluate(() => window.tamsorTest.keepTimes());
    if (after.restored !== kept) fail('the reloaded page did not go on from the kept game');
    if (after.frames !== before.frames || after.left !== before.left || !after.on) {
      fail(`reloaded, the page has ${JSON.stringify({ ...after, restored: undefined })}, before ${JSON.stringify({ ...before, restored: undefined })}`);
    }
    // The music: started again as the game came back, before its first frame; it plays from
    // the first click (beside the canvas, nothing the game sees).
    const early = await first.evaluate(() => window.tamsorTest.soundLog());
    const restart = early.length > 0 ? early[early.length - 1] : null;
    if (!restart || restart.op !== 'play' || restart.index !== 8 || restart.frame !== before.frames + 1) {
      fail(`reloaded, the page's sound calls before its first frame were ${JSON.stringify(early)}, not ending with the music`);
    }
    // The page hears of the pointer only when it moves.
    const more = [{ move: [310, 310] }, { move: [300, 300] }, { frames: 1 }, { shot: 'kept_restored' }];
    await playSteps(first, more);
    await first.mouse.click(5, 745);
    await within(10, 'Web Audio running after a click', () => first.evaluate(() => window.tamsorTest.audioState() === 'running'));
    await within(10, 'the music playing again', () => first.evaluate(() => window.tamsorTest.loopsPlaying().includes(8)));
    const next = [{ move: [300, 300] }, ...placeSteps(1), { frames: 10 }, { shot: 'kept_placed' }];
    await playSteps(first, next);
    const saveTime = await first.evaluate(() => window.tamsorTest.keepTimes().save);
    const expected = runSim([...more, ...next], [`restore ${file}`]);
    const want = [];
    for (const f of expected.frames) for (const call of f.sounds) want.push(`${f.frame} ${call}`);
    const calls = (await first.evaluate(() => window.tamsorTest.soundLog())).slice(early.length);
    const got = calls.map((c) => `${c.frame} ${c.op} ${c.index}`);
    if (got.join('|') !== want.join('|')) fail(`after the reload the sound calls differ:\n  page:      ${got.join(', ')}\n  simulator: ${want.join(', ')}`);
    if (calls.some((c) => c.op === 'play' && !c.started)) fail('a sound after the reload did not start in Web Audio');
    if (expected.frames.length === 0 || expected.frames[0].frame !== before.frames + 1) {
      fail(`tamsor-sim went on from frame ${expected.frames.length ? expected.frames[0].frame - 1 : 'none'}, not ${before.frames}`);
    }
    for (const name of ['kept_restored', 'kept_placed']) {
      const difference = compare(name);
      if (difference) fail(difference); else log(`${name}: after the reload the same pixels as tamsor-sim`);
    }
    const placedKept = await keptText(first);
    if (placedKept === kept || placedKept === null) fail('the placement after the reload was not kept');
    // Reloaded straight away, not hidden first: leaving the page keeps the frame it left at.
    const leftAt = await first.evaluate(() => window.tamsorTest.frames());
    await first.reload({ waitUntil: 'load', timeout: 60000 });
    await within(60, 'the page reloaded again', () => first.evaluate(() => window.tamsorTest.started() && window.tamsorTest.paused()));
    const again = await state(first);
    if (again.frames !== leftAt || !again.on) fail(`reloaded without hiding at frame ${leftAt}, the page came back at ${again.frames}`);
    log(`reloaded at frame ${before.frames}: the kept game (${Buffer.from(kept || '', 'base64').length} bytes, ${(kept || '').length} in base64; ` +
      `read and restored in ${times.restore.toFixed(2)} ms) went on; ${got.length} sound calls as the simulator's, the music playing`);
    log(`the placement's save (take, base64, localStorage) took ${saveTime.toFixed(2)} ms`);

    // 3. `?fresh` in another tab: the intro, and the kept game stays for the next visit.
    const fresh = await openPage('?fresh');
    await within(30, 'thirty frames of the intro', () => fresh.evaluate(() => window.tamsorTest.frames() >= 30));
    const keptThen = await keptText(fresh);
    await new Promise((r) => setTimeout(r, 300));
    const freshState = await state(fresh);
    if (freshState.on || freshState.restored !== null || freshState.frames > 200) fail(`?fresh started with ${JSON.stringify(freshState)}`);
    if (keptThen === null || (await keptText(fresh)) !== keptThen) fail('?fresh touched the kept game');
    await fresh.close();
    pages.splice(pages.indexOf(fresh), 1);

    // 4. The menu button: the game is left, nothing is kept.
    await first.bringToFront();
    const lastKept = await keptText(first);
    await playSteps(first, [...click(56, 18, 3), { frames: 40 }, { kept: false }]);
    if (await first.evaluate(() => window.tamsorTest.gameOn())) fail('the menu button left a game on');

    // 5. A kept game the page cannot use is moved aside, the reason on the console, and the
    // game starts anew: one byte changed, and text that is no base64 at all.
    const damaged = Buffer.from(lastKept || '', 'base64');
    damaged[damaged.length >> 1] ^= 0x40;
    const keys = await first.evaluate(() => window.tamsorTest.keepKeys());
    let holder = first;  // a page on the menu or the intro, which keeps nothing
    for (const [what, text, reason] of [['one byte changed', damaged.toString('base64'), 'checksum'],
      ['no base64', '%not base64%', 'not base64']]) {
      await holder.evaluate((k, t) => localStorage.setItem(k, t), keys.key, text);
      await holder.close();
      pages.splice(pages.indexOf(holder), 1);
      const warned = warnings.length;
      holder = await openPage('');
      await within(30, `thirty frames after refusing a kept game with ${what}`, () => holder.evaluate(() => window.tamsorTest.frames() >= 30));
      const anewState = await state(holder);
      if (anewState.on || anewState.restored !== null) fail(`with a kept game with ${what} the page started with ${JSON.stringify(anewState)}`);
      const aside = await holder.evaluate((k) => localStorage.getItem(k), keys.aside);
      if (aside !== text) fail(`the kept game with ${what} was not moved aside to "${keys.aside}"`);
      if ((await keptText(holder)) !== null) fail(`the kept game with ${what} is still kept`);
      const said = warnings.slice(warned).filter((w) => w.includes('kept game'));
      if (said.length !== 1 || !said[0].includes(keys.key) || !said[0].includes(reason)) {
        fail(`the console said ${JSON.stringify(said)} of the kept game with ${what}`);
      } else {
        log(`a kept game with ${what}: ${said[0]}`);
      }
    }

    // 6. A storage that refuses every write: one note, the game plays on.
    await holder.evaluate((k, text) => localStorage.setItem(k, text), keys.key, lastKept);
    await holder.close();
    pages.splice(pages.indexOf(holder), 1);
    const full = await openPage('', () => {
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
    });
    if ((await state(full)).restored === null) fail('with a storage that refuses writes, the kept game was not read');
    const fullWarned = warnings.length;
    await hideAndShow(full);
    await hideAndShow(full);
    const noteAt = await full.evaluate(() => window.tamsorTest.frames());
    await within(10, 'the game going on after the failed saves', () => full.evaluate((n) => window.tamsorTest.frames() > n + 30, noteAt));
    const note = await full.evaluate(() => window.tamsorTest.keepNote());
    const fullSaid = warnings.slice(fullWarned).filter((w) => w.includes('unfinished game'));
    if (!note.includes('QuotaExceededError') || fullSaid.length !== 1) {
      fail(`a storage refusing writes: the note "${note}", the console ${JSON.stringify(fullSaid)}`);
    } else {
      log(`a storage refusing writes: "${note}" once, the game plays on`);
    }
    await full.screenshot({ path: path.join(outDir, 'page_storage_full.png') });
  } finally {
    for (const page of pages) await page.close();
    server.kill();
  }
}

// The recordings the page fetched as FLAC, decoded by the browser, have the samples of the
// desktop's WAV files, which the browser decodes too, at the recording's own rate.
async function recordings(page) {
  const folder = path.join(buildDir, 'data', 'sounds');
  const wavs = fs.readdirSync(folder).filter((f) => f.endsWith('.wav')).sort();
  if (wavs.length !== 9) fail(`the native build has ${wavs.length} recordings, not 9`);
  let unlike = 0;
  for (const wav of wavs) {
    const bytes = fs.readFileSync(path.join(folder, wav));
    const rate = bytes.readUInt32LE(24);
    const samples = bytes.readUInt32LE(40) / 2;
    const said = await page.evaluate(async (name, wavBase64, sampleRate) => {
      const wavBytes = Uint8Array.from(atob(wavBase64), (c) => c.charCodeAt(0)).buffer;
      const response = await fetch('sounds/' + name.replace(/\.wav$/, '.flac'));
      if (!response.ok) return { error: `HTTP ${response.status}` };
      const decode = (b) => new OfflineAudioContext(1, 1, sampleRate).decodeAudioData(b);
      const [flac, plain] = await Promise.all([decode(await response.arrayBuffer()), decode(wavBytes)]);
      const a = flac.getChannelData(0);
      const b = plain.getChannelData(0);
      let differ = Math.abs(a.length - b.length);
      for (let i = 0; i < Math.min(a.length, b.length); i++) if (a[i] !== b[i]) differ++;
      return { length: a.length, rate: flac.sampleRate, channels: flac.numberOfChannels, differ };
    }, wav, bytes.toString('base64'), rate);
    if (said.error) {
      unlike++;
      fail(`${wav}: the page's FLAC: ${said.error}`);
    } else if (said.differ || said.length !== samples || said.rate !== rate || said.channels !== 1) {
      unlike++;
      fail(`${wav}: the page's FLAC decodes to ${said.length} samples at ${said.rate} Hz in ${said.channels} channels, ${said.differ} unlike the WAV's ${samples}`);
    }
  }
  if (!unlike) log(`the ${wavs.length} recordings the page fetched as FLAC decode to the desktop's WAV samples`);
}

async function main() {
  // 1. What the page must show and play: the simulator's run of the same script.
  const opened = runSim(opening);
  if (!opened.pieces) throw new Error('tamsor-sim printed no piece table');
  const last = opened.frames[opened.frames.length - 1];
  const inTray = opened.pieces.filter((p) => p.state === 1).length;
  const steps = [...opening, ...dragSteps(opened.pieces, last.trayOffset),
    ...finishSteps(inTray - 1), ...closing];
  const expected = runSim(steps);
  if (!expected.closed) fail('the simulator did not close at the exit button');
  // The script itself must reach the finished puzzle, or the test would not show it.
  if (!expected.frames.some((f) => f.piecesLeft === 0)) fail('the script did not finish the puzzle');
  log(`tamsor-sim ran ${expected.frames.length} frames`);

  const { server, port, requests } = await startServer(pageDir);
  const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
  const browser = await launchBrowser(profile, ['--window-size=1000,750']);
  const problems = [];
  try {
    const page = await browser.newPage();
    // Shown at 1.25 times: the pointer's mapping back to game pixels is part of the test.
    await page.setViewport({ width: 1000, height: 750, hasTouch: true });
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
    page.on('response', (r) => {
      if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
      if (!r.url().startsWith(`http://127.0.0.1:${port}/`)) problems.push(`outside the page's folder: ${r.url()}`);
    });

    const loadStart = Date.now();
    await page.goto(`http://127.0.0.1:${port}/?pauseAt=${PAUSE_AT}&seed=${SEED}`, { waitUntil: 'load', timeout: 60000 });
    await page.bringToFront();
    await within(60, 'the page running its first frame', () => page.evaluate(() => window.tamsor.frames >= 1));
    log(`the page showed its first frame ${Date.now() - loadStart} ms after it was asked for`);
    await within(60, `the paced loop reaching frame ${PAUSE_AT}`, () => page.evaluate(() => window.tamsorTest.paused()));
    const at = await page.evaluate(() => window.tamsorTest.frames());
    if (at !== PAUSE_AT) throw new Error(`the paced loop stopped at frame ${at}, not ${PAUSE_AT}`);
    // The game's speed is counted in frames: whatever the display's refresh, the paced loop
    // must not run faster than 60 a second (slower is only a busy machine).
    const rate = await page.evaluate(() => window.tamsorTest.pacedRate());
    log(`the paced loop ran at ${rate.toFixed(1)} frames a second`);
    if (rate > 66) fail(`the paced loop ran ${rate.toFixed(1)} frames a second, faster than the game's 60`);
    await canvasShot(page, path.join(outDir, 'intro_c1.png'));
    await page.screenshot({ path: path.join(outDir, 'page_intro.png') });
    log(`the paced loop ran the intro to frame ${PAUSE_AT} on its own`);

    // 2. The same script, as a player's pointer and keys.
    const shots = ['intro_c1', ...await playSteps(page, steps)];

    // 3. The pictures.
    for (const name of shots) {
      const difference = compare(name);
      if (difference) fail(difference); else log(`${name}: the same pixels as tamsor-sim`);
    }

    // 4. The end: the exit button closed the game's loop where the simulator closed.
    const end = await page.evaluate(() => ({ ended: window.tamsorTest.ended(), frames: window.tamsorTest.frames() }));
    if (!end.ended) fail('the exit button did not end the game on the page');
    if (end.frames !== expected.frames.length) {
      fail(`the page ran ${end.frames} frames to the exit, the simulator ${expected.frames.length}`);
    }
    await page.screenshot({ path: path.join(outDir, 'page_ended.png') });

    // 5. The sounds: the page's calls frame by frame are the simulator's, and from the first
    // click on every start reached Web Audio; before it the page was silent.
    const want = [];
    for (const f of expected.frames) for (const call of f.sounds) want.push(`${f.frame} ${call}`);
    const calls = await page.evaluate(() => window.tamsorTest.soundLog());
    const got = calls.map((c) => `${c.frame} ${c.op} ${c.index}`);
    if (got.join('|') !== want.join('|')) {
      fail(`sound calls differ:\n  page:      ${got.join(', ')}\n  simulator: ${want.join(', ')}`);
    }
    const unlockFrame = PAUSE_AT + 120 + 79 + 47 + 1;
    for (const c of calls) {
      if (c.op !== 'play') continue;
      if (c.frame >= unlockFrame && !c.started) fail(`sound ${c.index} of frame ${c.frame} did not start in Web Audio`);
      if (c.frame < unlockFrame && c.started) fail(`sound ${c.index} of frame ${c.frame} started before any gesture`);
    }
    const started = new Array(9).fill(0);
    for (const c of calls) if (c.started) started[c.index]++;
    log(`${calls.length} sound calls as the simulator's; Web Audio starts of sounds 0 to 8: ${started.join(' ')}`);
    if (started.some((n, i) => n === 0 && calls.some((c) => c.op === 'play' && c.index === i && c.frame >= unlockFrame))) {
      fail('a sound the game played after the first click never started through Web Audio');
    }
    await recordings(page);
    await hiddenTab(browser, port);
    await missingList(browser);
    await keptGame(browser);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const r of requests) {
    if (/" [45]\d\d /.test(r)) problems.push(`server: ${r}`);
  }
  for (const p of problems) fail(p);
  if (test.failed()) {
    console.error(`web_browser: pictures and screenshots are in ${outDir}`);
    process.exit(1);
  }
  log(`passed; pictures and screenshots are in ${outDir}`);
}

main().catch((e) => {
  console.error(`web_browser: FAIL: ${e.stack || e}`);
  process.exit(1);
});
