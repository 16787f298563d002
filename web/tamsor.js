// tamsor.js: the page around the game: the four image lists, the 60 Hz frame loop at the
// display's refresh, pointer, keys and focus, the sounds through Web Audio, the error box, full
// screen, the unfinished game kept in the browser's storage, and the player's own pictures made
// into the menu's puzzles (dropped on them or chosen with the bar's buttons) and kept. The game
// itself is game.js and game.wasm, built from the same core as the desktop game; this script only
// carries events in and pictures and sounds out.
'use strict';

(function() {
// What the game knows is asked of it (game.wasm's exports) once it runs, never repeated
// here: the lists to put in its ./data, the scroll keys, the mix's voice cap and volume.
const game = {
  lists: [],
  scrollCodes: [],
  maxVoices: 0,
  mixVolume: 0,  // silent until the game says
};
function askGame() {
  const strings = (count, at) =>
      Array.from({length: count()}, (_, i) => Module.UTF8ToString(at(i)));
  game.lists = strings(Module._tamsor_list_count, Module._tamsor_list_file);
  game.scrollCodes = strings(Module._tamsor_scroll_key_count, Module._tamsor_scroll_key_code);
  game.maxVoices = Module._tamsor_max_voices();
  game.mixVolume = Module._tamsor_mix_volume();
}

const canvas = document.getElementById('game');
const context2d = canvas.getContext('2d', {alpha: false});
const soundNote = document.getElementById('sound-note');
const errorBox = document.getElementById('error');
const endedBox = document.getElementById('ended');
const keepNote = document.getElementById('keep-note');
const pictureNote = document.getElementById('picture-note');

const state = {
  started: false,
  frames: 0,
  pauseAt: null,  // a test's frame to stop the paced loop at
  paused: false,  // the paced loop runs no frames (a test steps them)
  boxUp: false,   // the error box is up: no frames behind it, as on the desktop
  ended: false,
  visible: document.visibilityState !== 'hidden',
  focused: document.hasFocus(),
  firstPicture: null,  // ms from the page's start to the first picture on the canvas
  pacedFrom: null,     // the paced loop's first and latest callbacks that ran frames
  pacedTo: null,
};

// ---- sound ----
const audio = {
  count: 0,  // the game's sounds (its kSoundCount)
  context: null,
  master: null,
  buffers: [],  // decoded recordings by index (null until decoded or when broken)
  looped: [],
  loopVoice: [],   // the one voice of a looped sound
  loopWanted: [],  // a looped sound the game has started and not stopped
  voices: [],      // voices of each one-shot sound, oldest first
  all: [],         // every one-shot voice, oldest first (for the cap)
  log: [],         // every call: { frame, op, index, started }
};

function audible() {
  return state.visible && state.focused && !state.ended;
}

function applyVolume() {
  if (audio.master) audio.master.gain.value = audible() ? game.mixVolume : 0;
}

// The recordings are files beside the page, FLAC (the desktop's WAV samples, in fewer bytes);
// the game names each. Decoded before any gesture (an offline context needs none) at the
// recording's own rate, so the first sound after the unlock is ready at once. One that cannot
// be fetched or read stays silent; the others play.
function decodeSounds() {
  const jobs = [];
  audio.count = Module._tamsor_sound_count();
  for (let i = 0; i < audio.count; i++) {
    audio.looped[i] = Module._tamsor_sound_looped(i) === 1;
    audio.voices[i] = [];
    audio.buffers[i] = null;
    const file = Module.UTF8ToString(Module._tamsor_sound_file(i)).replace(/\.wav$/, '.flac');
    const rate = Module._tamsor_sound_rate(i);
    if (!file || rate < 3000 || rate > 384000) continue;
    jobs.push(fetch('sounds/' + file)
                  .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.statusText))))
                  .then((bytes) => new OfflineAudioContext(1, 1, rate).decodeAudioData(bytes))
                  .then((buffer) => {
                    audio.buffers[i] = buffer;
                  }, () => {}));
  }
  return Promise.all(jobs);
}

function running() {
  return audio.context !== null && audio.context.state === 'running';
}

// Browsers let a page make sound only after a gesture: the first pointer press or key
// makes the context, and every later one tries again until it runs.
function unlockAudio() {
  if (running() || typeof AudioContext === 'undefined') return;
  if (!audio.context) {
    audio.context = new AudioContext();
    audio.master = audio.context.createGain();
    audio.master.connect(audio.context.destination);
    applyVolume();
    audio.context.addEventListener('statechange', onAudioState);
  }
  audio.context.resume().then(onAudioState, () => {});
}

function onAudioState() {
  if (!running()) return;
  soundNote.classList.add('gone');
  // The music the game started while the page was still silent begins now.
  for (let i = 0; i < audio.count; i++) {
    if (audio.looped[i] && audio.loopWanted[i] && !audio.loopVoice[i]) startLoop(i);
  }
}

function startLoop(i) {
  if (!audio.buffers[i]) return false;
  const voice = audio.context.createBufferSource();
  voice.buffer = audio.buffers[i];
  voice.loop = true;  // the buffer repeats sample for sample: no gap at the seam
  voice.connect(audio.master);
  voice.start();
  audio.loopVoice[i] = voice;
  return true;
}

function stopVoice(voice) {
  try {
    voice.stop();
  } catch (e) { /* already stopped */
  }
  voice.disconnect();
}

function forget(i, voice) {
  const mine = audio.voices[i].indexOf(voice);
  if (mine >= 0) audio.voices[i].splice(mine, 1);
  const any = audio.all.indexOf(voice);
  if (any >= 0) audio.all.splice(any, 1);
}

function play(i, frame) {
  const entry = {frame, op: 'play', index: i, started: false};
  audio.log.push(entry);
  if (!(i >= 0 && i < audio.count)) return;
  if (audio.looped[i]) {
    // The music has a single voice: starting it again restarts it, it never doubles.
    audio.loopWanted[i] = true;
    if (audio.loopVoice[i]) {
      stopVoice(audio.loopVoice[i]);
      audio.loopVoice[i] = null;
    }
    if (running()) entry.started = startLoop(i);
    return;
  }
  if (!running() || !audio.buffers[i]) return;
  if (audio.all.length >= game.maxVoices) {
    const oldest = audio.all[0];
    stopVoice(oldest);
    forget(oldest.tamsorIndex, oldest);
  }
  // Every start is a voice of its own: the same sound overlaps itself, as on the desktop.
  const voice = audio.context.createBufferSource();
  voice.buffer = audio.buffers[i];
  voice.tamsorIndex = i;
  voice.connect(audio.master);
  voice.onended = () => {
    forget(i, voice);
    voice.disconnect();
  };
  voice.start();
  audio.voices[i].push(voice);
  audio.all.push(voice);
  entry.started = true;
}

function stop(i, frame) {
  if (frame !== undefined) audio.log.push({frame, op: 'stop', index: i, started: false});
  if (!(i >= 0 && i < audio.count)) return;
  audio.loopWanted[i] = false;
  if (audio.loopVoice[i]) {
    stopVoice(audio.loopVoice[i]);
    audio.loopVoice[i] = null;
  }
  for (const voice of audio.voices[i].slice()) {
    stopVoice(voice);
    forget(i, voice);
  }
}

function stopAll() {
  for (let i = 0; i < audio.count; i++) stop(i);
}

// ---- the picture ----
// The game sends the rectangle that changed since its last picture (nothing when none did);
// the whole picture is at `at` all the same, for a canvas that is new or was resized.
let image = null;
function present(at, width, height, x, y, w, h) {
  if (state.firstPicture === null) state.firstPicture = performance.now();
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    image = null;
  }
  if (!image) {
    image = context2d.createImageData(width, height);
    x = 0;
    y = 0;
    w = width;
    h = height;
  }
  const stride = width * 4;
  if (w === width) {
    image.data.set(Module.HEAPU8.subarray(at + y * stride, at + (y + h) * stride), y * stride);
  } else {
    for (let row = y; row < y + h; row++) {
      const from = at + row * stride + x * 4;
      image.data.set(Module.HEAPU8.subarray(from, from + w * 4), row * stride + x * 4);
    }
  }
  context2d.putImageData(image, 0, 0, x, y, w, h);
}

// ---- the error box ----
// The text is on the console already: the game writes it to stderr, an error there.
function showErrorBox(text) {
  document.getElementById('error-text').textContent = text;
  errorBox.classList.add('shown');
  state.boxUp = true;
  document.getElementById('error-ok').focus();
}
document.getElementById('error-ok').addEventListener('click', () => {
  errorBox.classList.remove('shown');
  state.boxUp = false;
  // The frames behind the box are not made up afterwards.
  if (state.started) Module._tamsor_restart_timeline();
  canvas.focus();
});

// ---- the unfinished game, kept ----
// While a game is on, its snapshot is kept in localStorage (base64 of a few KB; a save as the
// page is left must be synchronous to outlive it), and the next visit of the same address
// goes on from it. The game's keeper decides when to save and when to remove; here is only
// the storage. A snapshot the game refuses is moved aside for a bug report, the reason goes to
// the console, and the game starts anew. A storage that fails says so once; the game plays on.
const keeping = {
  key: 'tamsor-game:' + location.pathname,
  asideKey: 'tamsor-game:' + location.pathname + '.bad',
  failed: false,
  restored: null,  // the stored snapshot the page went on from, as stored (base64)
  saveMs: null,    // how long the last save and the restore took, for the test's figures
  restoreMs: null,
};
const kSave = 1;
const kRemove = 2;

function storageFailed(what, e) {
  if (keeping.failed) return;
  keeping.failed = true;
  const text =
      `The unfinished game cannot be kept in this browser (${what}: ${e && e.name ? e.name : e}).`;
  keepNote.textContent = text;
  keepNote.classList.remove('gone');
  console.warn(text);
}

// localStorage itself may throw (storage switched off) or be missing.
function storage() {
  const s = window.localStorage;
  if (!s) throw new Error('no localStorage');
  return s;
}

function toBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function saveGame() {
  const began = performance.now();
  const size = Module._tamsor_snapshot_take();
  const at = Module._tamsor_snapshot_data();
  const text = toBase64(Module.HEAPU8.subarray(at, at + size));
  try {
    storage().setItem(keeping.key, text);
  } catch (e) {
    storageFailed('saving', e);
  }
  keeping.saveMs = performance.now() - began;
}

function removeGame() {
  try {
    storage().removeItem(keeping.key);
  } catch (e) {
    storageFailed('removing', e);
  }
}

function keep(action) {
  if (action === kSave)
    saveGame();
  else if (action === kRemove)
    removeGame();
}

// Before the first frame: goes on from the stored game unless the address asks for a fresh
// start (`?fresh`, which leaves the stored game to be replaced by the next save).
function restoreGame(fresh) {
  const began = performance.now();
  let text = null;
  if (!fresh) {
    try {
      text = storage().getItem(keeping.key);
    } catch (e) {
      storageFailed('reading', e);
    }
  }
  if (text === null) {
    Module._tamsor_keep_begin(performance.now());
    return;
  }
  let bytes = null;
  try {
    bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  } catch (e) {
    bytes = null;
  }
  let reason = 'not base64 text';
  if (bytes) {
    const room = Module._tamsor_snapshot_room(bytes.length);
    if (room) Module.HEAPU8.set(bytes, room);
    reason = Module.UTF8ToString(Module._tamsor_snapshot_restore(bytes.length, performance.now()));
  } else {
    Module._tamsor_keep_begin(performance.now());
  }
  if (reason === '') {
    keeping.restored = text;
    keeping.restoreMs = performance.now() - began;
    return;
  }
  console.warn(
      `The kept game (localStorage "${keeping.key}") was not used: ${reason}. ` +
      `It is kept as "${keeping.asideKey}"; the game starts anew.`);
  try {
    storage().setItem(keeping.asideKey, text);
    storage().removeItem(keeping.key);
  } catch (e) {
    storageFailed('moving the refused game aside', e);
  }
}

// ---- the frame loop ----
function afterFrames() {
  state.frames = Module._tamsor_frame_count();
  window.tamsor.frames = state.frames;
  keep(Module._tamsor_keep_after_frames(performance.now()));
  updatePictureButtons();
  if (Module._tamsor_closed() === 1 && !state.ended) {
    // The exit button: the game's loop ends here, as its window closes on the desktop.
    state.ended = true;
    stopAll();
    applyVolume();
    endedBox.classList.add('shown');
  }
}

function onAnimationFrame(time) {
  if (state.ended) return;
  requestAnimationFrame(onAnimationFrame);
  if (state.paused || state.boxUp || !state.visible) return;
  let limit = 1 << 30;
  if (state.pauseAt !== null) limit = Math.max(0, state.pauseAt - state.frames);
  Module._tamsor_animation_frame(time, limit);
  afterFrames();
  if (state.pacedFrom === null && state.frames >= 1) state.pacedFrom = {time, frames: state.frames};
  state.pacedTo = {time, frames: state.frames};
  if (state.pauseAt !== null && state.frames >= state.pauseAt) state.paused = true;
}

// ---- the player's own pictures ----
// A PNG or JPEG dropped on one of the menu's two pictures, or chosen for one with the bar's
// buttons (a phone's only way), is made into that puzzle by the desktop's own puzzle making
// compiled into the game: the same refusals in the same box, the old puzzle kept. The made list
// (about a megabyte) is kept in IndexedDB under the page's path and puzzle file, and takes the
// built-in one's place at the next start; "Built-in pictures" puts both back. A storage that
// fails says so once in the bar; the puzzle is then only this visit's.
const pictures = {
  choosing: 0,  // the picture the file chooser is open for
  kept: [false, false],
  failed: false,
  last: null,  // what the last drop or choice did: the picture made, -1 nothing, -2 refused
  shown: '',   // the buttons' state as last set
  pending: 0,  // pictures being read, made or kept
  makeMs: null,  // how long the last making took, for the test's figures
};
const puzzleFile = (n) => `puzzle${n}.dxg`;
const pictureKey = (n) => `tamsor-picture:${location.pathname}:${puzzleFile(n)}`;

function pictureStorageFailed(what, e) {
  if (pictures.failed) return;
  pictures.failed = true;
  const text =
      `Your pictures cannot be kept in this browser (${what}: ${e && e.name ? e.name : e}).`;
  pictureNote.textContent = text;
  pictureNote.classList.remove('gone');
  console.warn(text);
}

function openPictureStore() {
  return new Promise((resolve, reject) => {
    if (!window.indexedDB) throw new Error('no IndexedDB');
    const request = indexedDB.open('tamsor', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('pictures');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// One request on the store; resolves with its result once the transaction is done.
async function pictureStore(mode, ask) {
  const db = await openPictureStore();
  try {
    return await new Promise((resolve, reject) => {
      const tx = db.transaction('pictures', mode);
      const request = ask(tx.objectStore('pictures'));
      tx.oncomplete = () => resolve(request.result);
      tx.onerror = () => reject(tx.error || request.error);
      tx.onabort = () => reject(tx.error || request.error);
    });
  } finally {
    db.close();
  }
}

async function putKeptPictures() {
  for (let n = 0; n < 2; n++) {
    let bytes = null;
    try {
      bytes = await pictureStore('readonly', (store) => store.get(pictureKey(n)));
    } catch (e) {
      pictureStorageFailed('reading', e);
      return;
    }
    if (!(bytes instanceof Uint8Array)) continue;
    // A kept list the game cannot read (damaged) is dropped with a warning, not boxed at
    // every start.
    Module.FS.writeFile('/checked.dxg', bytes);
    const why = Module.ccall('tamsor_check_list', 'string', ['string'], ['/checked.dxg']);
    Module.FS.unlink('/checked.dxg');
    if (why) {
      console.warn(`The kept picture ${pictureKey(n)} is dropped: ${why}`);
      await forgetPicture(n);
      continue;
    }
    Module.FS.writeFile('/data/' + puzzleFile(n), bytes);
    pictures.kept[n] = true;
  }
}

async function keepPicture(n, bytes) {
  try {
    await pictureStore('readwrite', (store) => store.put(bytes, pictureKey(n)));
    pictures.kept[n] = true;
  } catch (e) {
    pictureStorageFailed('saving', e);
  }
}

async function forgetPicture(n) {
  try {
    await pictureStore('readwrite', (store) => store.delete(pictureKey(n)));
    pictures.kept[n] = false;
  } catch (e) {
    pictureStorageFailed('removing', e);
  }
}

// The file written where the game can read it, under its own name (the puzzle's title comes
// from it), `make` asked to make it a puzzle, and the made list kept.
async function takePicture(file, make) {
  if (!state.started || state.boxUp || state.ended) return;
  pictures.pending++;
  try {
    await makePicture(file, make);
  } finally {
    pictures.pending--;
  }
}

async function makePicture(file, make) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const name = (file.name || 'My Picture').replace(/[/\0]/g, '_');
  try {
    Module.FS.mkdir('/drop');
  } catch (e) { /* there already */
  }
  // Made from the folder it is in, so the box names it as the player knows it.
  Module.FS.writeFile('/drop/' + name, bytes);
  let made;
  try {
    Module.FS.chdir('/drop');
    const began = performance.now();
    made = make(name);
    pictures.makeMs = performance.now() - began;
  } finally {
    Module.FS.chdir('/');
    Module.FS.unlink('/drop/' + name);
  }
  pictures.last = made;
  if (made === 0 || made === 1) {
    await keepPicture(made, Module.FS.readFile('/player/' + puzzleFile(made)));
  }
  updatePictureButtons();
}

// The buttons work while the menu shows (as a drop does); "Built-in pictures" once a picture
// of the player's own is in.
function updatePictureButtons() {
  const menu = state.started && !state.ended && Module._tamsor_menu_showing() === 1;
  const shown = `${menu} ${pictures.kept[0]} ${pictures.kept[1]}`;
  if (shown === pictures.shown) return;
  pictures.shown = shown;
  for (const id of ['picture-0', 'picture-1', 'built-in'])
    document.getElementById(id).disabled = !menu;
  document.getElementById('built-in')
      .classList.toggle('gone', !pictures.kept[0] && !pictures.kept[1]);
}

for (const n of [0, 1]) {
  document.getElementById('picture-' + n).addEventListener('click', () => {
    pictures.choosing = n;
    document.getElementById('picture-file').click();
  });
}
document.getElementById('picture-file').addEventListener('change', (e) => {
  const file = e.target.files && e.target.files[0];
  e.target.value = '';
  if (file)
    takePicture(
        file,
        (where) => Module.ccall(
            'tamsor_pick_picture', 'number', ['string', 'number'], [where, pictures.choosing]));
});
document.getElementById('built-in').addEventListener('click', async () => {
  for (const n of [0, 1]) {
    if (!pictures.kept[n]) continue;
    const path = '/builtin/' + puzzleFile(n);
    if (Module.ccall('tamsor_use_puzzle_list', 'number', ['string', 'number'], [path, n]) === 1)
      await forgetPicture(n);
  }
  updatePictureButtons();
});
// A file dropped anywhere on the page is never opened by the browser in its place; on the
// canvas it goes to the game with the point it was dropped at.
window.addEventListener('dragover', (e) => {
  e.preventDefault();
  if (e.dataTransfer) e.dataTransfer.dropEffect = e.target === canvas ? 'copy' : 'none';
});
window.addEventListener('drop', (e) => {
  e.preventDefault();
  const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
  if (!file || e.target !== canvas) return;
  const r = canvas.getBoundingClientRect();
  const at = [e.clientX - r.left, e.clientY - r.top, r.width, r.height];
  takePicture(
      file,
      (where) => Module.ccall(
          'tamsor_drop_picture', 'number', ['string', 'number', 'number', 'number', 'number'],
          [where, ...at]));
});

// ---- pointer, keys, focus ----
function pointerAt(e) {
  const r = canvas.getBoundingClientRect();
  Module._tamsor_pointer_at(e.clientX - r.left, e.clientY - r.top, r.width, r.height);
}
const gameButton = (b) => b >= 0 && b <= 2;  // left, middle, right

canvas.addEventListener('pointerdown', (e) => {
  unlockAudio();
  if (!e.isPrimary || !state.started) return;
  e.preventDefault();
  canvas.focus();
  // The pointer stays with the canvas until it is released, so a drag that ends outside
  // it still ends.
  try {
    canvas.setPointerCapture(e.pointerId);
  } catch (err) { /* not capturable */
  }
  pointerAt(e);
  if (gameButton(e.button)) Module._tamsor_pointer_down();
});
canvas.addEventListener('pointerup', (e) => {
  if (!e.isPrimary || !state.started) return;
  pointerAt(e);
  if (gameButton(e.button)) Module._tamsor_pointer_up();
});
// A finger taken over by the browser (a gesture, a call) lets go of the piece.
canvas.addEventListener('pointercancel', (e) => {
  if (e.isPrimary && state.started) Module._tamsor_pointer_up();
});
// Moves over the whole page, so the cursor is known outside the canvas too (unclamped).
window.addEventListener('pointermove', (e) => {
  if (!e.isPrimary || !state.started) return;
  pointerAt(e);
  // A second mouse button going down or up while another is held (a chord).
  if (e.pointerType === 'mouse' && gameButton(e.button)) {
    const bit = [1, 4, 2][e.button];
    if (e.buttons & bit)
      Module._tamsor_pointer_down();
    else
      Module._tamsor_pointer_up();
  }
});
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

function key(e, down) {
  if (down) unlockAudio();
  if (!state.started || !game.scrollCodes.includes(e.code)) return;
  e.preventDefault();  // the arrows scroll the tray, not the page
  Module.ccall('tamsor_key', null, ['string', 'number'], [e.code, down ? 1 : 0]);
}
window.addEventListener('keydown', (e) => key(e, true));
window.addEventListener('keyup', (e) => key(e, false));
// Some browsers (iOS Safari) count only some of these as the gesture: try at each.
window.addEventListener('touchstart', unlockAudio, {passive: true});
window.addEventListener('touchend', unlockAudio, {passive: true});
window.addEventListener('click', unlockAudio);

// Hidden or out of focus the game is silent and its keys are off, as an inactive window;
// a hidden page runs no frames and comes back on a new timeline.
function focusChanged() {
  state.visible = document.visibilityState !== 'hidden';
  state.focused = document.hasFocus();
  if (state.started) Module._tamsor_focus(state.visible && state.focused ? 1 : 0);
  applyVolume();
}
window.addEventListener('focus', focusChanged);
window.addEventListener('blur', focusChanged);
document.addEventListener('visibilitychange', () => {
  focusChanged();
  if (!state.started) return;
  if (state.visible) {
    Module._tamsor_restart_timeline();
  } else {
    keep(Module._tamsor_keep_leaving(performance.now()));
  }
});
// Left or reloaded: the last chance to keep the game, synchronously.
window.addEventListener('pagehide', () => {
  if (state.started) keep(Module._tamsor_keep_leaving(performance.now()));
});

const fullscreenButton = document.getElementById('fullscreen');
// Some browsers (phones) have no full screen for a page: no button there.
if (!document.documentElement.requestFullscreen) fullscreenButton.hidden = true;
fullscreenButton.addEventListener('click', () => {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    document.documentElement.requestFullscreen().catch(() => {});
  }
  canvas.focus();
});
document.getElementById('again').addEventListener('click', () => location.reload());

// ---- start-up ----
async function start() {
  askGame();
  // The recordings are fetched and decoded while the lists come, ready when the game starts.
  const sounds = decodeSounds();
  // The lists go into the game's ./data before it starts.
  const lists = await Promise.all(game.lists.map(
      (name) => fetch('data/' + name).then((r) => (r.ok ? r.arrayBuffer() : null), () => null)));
  Module.FS.mkdir('/data');
  game.lists.forEach((name, i) => {
    // A list that could not be fetched is left out: the game reports it as the desktop
    // reports a missing file.
    if (lists[i]) Module.FS.writeFile('/data/' + name, new Uint8Array(lists[i]));
  });
  // The built-in puzzles are kept aside for the button that puts them back; a puzzle of the
  // player's own, kept from an earlier visit, takes a built-in one's place in ./data.
  Module.FS.mkdir('/builtin');
  for (let n = 0; n < 2; n++) {
    const i = game.lists.indexOf(puzzleFile(n));
    if (i >= 0 && lists[i])
      Module.FS.writeFile('/builtin/' + puzzleFile(n), new Uint8Array(lists[i]));
  }
  await putKeptPictures();
  Module.FS.chdir('/');
  await sounds;
  Module._tamsor_start();
  followMotionWish();
  const query = new URLSearchParams(location.search);
  if (Module._tamsor_running() === 1) restoreGame(query.has('fresh'));
  // A restored game counts on from its own frame (a stop at a frame counts from there too).
  state.frames = Module._tamsor_frame_count();
  window.tamsor.frames = state.frames;
  // A test may ask for a fixed deal and for the paced loop to stop at a frame.
  if (query.has('seed')) Module._tamsor_fix_clock(Number(query.get('seed')));
  if (query.has('pauseAt')) state.pauseAt = Number(query.get('pauseAt'));
  state.started = true;
  focusChanged();
  requestAnimationFrame(onAnimationFrame);
}

// What tests read and drive: the frame counter, a stop at a chosen frame, single steps,
// a fixed shuffle clock, and the sound calls with whether each reached Web Audio.
window.tamsor = {
  frames: 0
};
window.tamsorTest = {
  started: () => state.started,
  frames: () => state.frames,
  pauseAt: (n) => {
    state.pauseAt = n;
  },
  paused: () => state.paused,
  step: (n) => {
    const ran = Module._tamsor_step(n);
    afterFrames();
    return ran;
  },
  resume: () => {
    state.pauseAt = null;
    state.paused = false;
    Module._tamsor_restart_timeline();
  },
  fixClock: (seed) => Module._tamsor_fix_clock(seed),
  soundLog: () => audio.log.slice(),
  // Frames a second on the paced loop so far, measured in the callbacks' own times.
  pacedRate: () => {
    const a = state.pacedFrom;
    const b = state.pacedTo;
    return a && b && b.time > a.time ? ((b.frames - a.frames) * 1000) / (b.time - a.time) : 0;
  },
  audioState: () => (audio.context ? audio.context.state : 'none'),
  soundsReady: () => audio.buffers.filter((b) => b).length,
  ended: () => state.ended,
  firstPictureAt: () => state.firstPicture,
  // What the page knows of its focus, and the mix's volume (null before the unlock).
  focusState: () => ({
    visible: state.visible,
    focused: state.focused,
    gain: audio.master ? audio.master.gain.value : null
  }),
  errorText: () => (state.boxUp ? document.getElementById('error-text').textContent : ''),
  // The keeping: the storage's keys, the game on and its pieces left, the stored game the page
  // went on from (null when it started anew) and the milliseconds of the last save and of the
  // restore, the note of a failing storage, the looped sounds playing now in Web Audio.
  keepKeys: () => ({key: keeping.key, aside: keeping.asideKey}),
  gameOn: () => Module._tamsor_game_on() === 1,
  piecesLeft: () => Module._tamsor_pieces_left(),
  restored: () => keeping.restored,
  keepTimes: () => ({save: keeping.saveMs, restore: keeping.restoreMs}),
  keepNote: () => (keeping.failed ? keepNote.textContent : ''),
  // The player's own pictures: what the last drop or choice did, which are kept, the note.
  pictures: () => ({
    last: pictures.last,
    pending: pictures.pending,
    makeMs: pictures.makeMs,
    kept: pictures.kept.slice(),
    note: pictures.failed ? pictureNote.textContent : ''
  }),
  forgetLastPicture: () => {
    pictures.last = null;
  },
  loopsPlaying: () => audio.loopVoice.map((v, i) => (v ? i : -1)).filter((i) => i >= 0),
};

window.Module = {
  canvas,
  tamsorPresent: present,
  tamsorPlay: play,
  tamsorStop: stop,
  tamsorErrorBox: showErrorBox,
  tamsorClock: () => performance.timeOrigin + performance.now(),
  onRuntimeInitialized: () => {
    start().catch((e) => {
      console.error(String(e));
      showErrorBox(String(e));
    });
  },
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};

// ---- the system's wish for less motion ----
// A system that asks for reduced motion starts every new game with the sparks and the rocking
// switched off (the toolbar's switches still turn them on); a change of the setting counts
// from the next new game.
const lessMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
function followMotionWish() {
  Module._tamsor_reduce_motion(lessMotion && lessMotion.matches ? 1 : 0);
}
if (lessMotion && lessMotion.addEventListener) {
  lessMotion.addEventListener('change', () => {
    if (state.started) followMotionWish();
  });
}
window.tamsorTest.motionReduced = () => !!(lessMotion && lessMotion.matches);

// ---- the shown size ----
// The canvas keeps the game's 800 x 600 pixels; CSS shows it as large as the window allows.
// Enlarged on a dense screen (two device pixels to the CSS pixel or more, a phone's), or to
// twice its pixels or more on any screen, it is enlarged pixel by pixel, sharp: the uneven
// widths of nearest-pixel scaling are then a device pixel at most, too small to see. Below
// that (a window at 1.25 times on an ordinary screen) it is smoothed.
function crispness() {
  const ratio = window.devicePixelRatio || 1;
  const shown = (canvas.getBoundingClientRect().width * ratio) / canvas.width;
  canvas.classList.toggle('crisp', shown >= 2 || (ratio >= 2 && shown >= 1));
}
window.addEventListener('resize', crispness);
crispness();

// ---- the installed page: the service worker ----
// Where service workers run (served over HTTPS or from localhost; not file://, not an old
// browser) the page registers its worker (sw.js) once it has loaded; the worker keeps this
// build's files for the next visits, with or without a network. A newer build is installed by
// the browser beside the running one and takes over when no page of the old one is open any
// more: at the next start of the app (web/service_worker.js).
const offlineCopy = {
  registration: null,  // 'registered', or the reason there is no worker
};

function registerWorker() {
  const workers = navigator.serviceWorker;
  if (!workers || !/^https?:$/.test(location.protocol)) {
    offlineCopy.registration = 'no service workers here';
    return;
  }
  workers.register('sw.js').then(
      () => {
        offlineCopy.registration = 'registered';
      },
      (e) => {
        offlineCopy.registration = String(e);
        console.warn(`The page cannot be kept for playing offline: ${e}`);
      });
}

window.tamsorTest.offline = () => ({registration: offlineCopy.registration});
window.tamsorTest.crisp = () => canvas.classList.contains('crisp');
if (document.readyState === 'complete') {
  registerWorker();
} else {
  window.addEventListener('load', registerWorker);
}
})();
