// The browser page's side of MELVANDA's window. It decides nothing about the exercise or the
// window's behaviour (the program's module, melvanda.wasm, does: notes, judging, counting,
// texts, the order of actions, the staff and the answer panel) and lays out nothing (the page
// is generated from the layout table when the site is built). It reports the user's actions to
// the module, shows what the module tells it to, paints the module's drawings, plays the key
// sounds and opens the message boxes: each in a module of its own under js/. This one starts
// the page.

import {M, bind, busy, call, program} from './js/bridge.js';
import {controls} from './js/controls.js';
import {ask, messageBox} from './js/dialogs.js';
import {addKeyEntry} from './js/keylist.js';
import {fitToWindow} from './js/fit.js';
import {menuCheck} from './js/menus.js';
import {microphone} from './js/microphone.js';
import {showNoteChooser} from './js/notes.js';
import {clearRecords, download, keepRecord, keepingState, loadKept, showStatistics} from './js/progress.js';
import {invalidate, loadPicture, paintDirty, panelCanvas, pictureSize, primitives} from './js/paint.js';
import {sound} from './js/sound.js';

const Picture2 = document.getElementById('Picture2');

// What the module calls (src/web/page.cpp).
const page = {
  ...controls,
  // The user's, as the desktop takes the system's: the browser's language decides.
  decimalSeparator() {
    const parts = new Intl.NumberFormat().formatToParts(1.5);
    const part = parts.find((p) => p.type === 'decimal');
    return part ? part.value : '.';
  },
  addKeyEntry,
  invalidate,
  pictureSize,
  paint: primitives,
  playSound: (name) => sound.play(name),
  messageBox,
  ask,
  keepRecord,
  keepingState,
  clearRecords,
  showStatistics,
  download,
  menuCheck,
  showNoteChooser,
  microphone,
  // "Avsluta" ends the program at once: the window closes where the browser lets a page close
  // it; elsewhere the page empties itself and nothing of the program runs any more.
  close() {
    sound.close();
    window.close();
    document.title = '';
    document.body.replaceChildren();
  },
};

// Mouse, touch and pen presses on the answer panel answer alike, with any button.
panelCanvas.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  sound.unlock();
  Picture2.focus({preventScroll: true});
  const box = panelCanvas.getBoundingClientRect();
  const x = (event.clientX - box.left) * panelCanvas.offsetWidth / box.width;
  const y = (event.clientY - box.top) * panelCanvas.offsetHeight / box.height;
  call('press', x, y, event.pointerType === 'touch' ? 1 : 0);
});
panelCanvas.addEventListener('contextmenu', (event) => event.preventDefault());

async function start() {
  fitToWindow();
  const fonts = Promise.all(['7.5pt', 'bold 7.5pt'].map(
      (font) => document.fonts.load(`${font} "Liberation Sans"`))).catch(() => {});
  const [module] = await Promise.all([
    createMelvanda({page}),
    fonts,
    loadPicture('G-Klav.gif'),
    loadPicture('F-Klav.gif'),
  ]);
  bind(module);
  // The touch layout's panel shows the keys of the range: that needs the program.
  fitToWindow();
  performance.mark('melvanda-module');
  // Form_Load: the window is on screen; it draws the staff with the treble clef and the range's
  // end notes, the answer panel, fills the key list and gives the start button the focus.
  program.Form_Load();
  paintDirty();
  // The first complete frame has been painted once the frame after this paint has run.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  performance.mark('melvanda-first-frame');
  document.documentElement.dataset.ready = 'true';
  // The answers of earlier visits come after the first frame: the pupil may answer meanwhile,
  // and the commands that need all of them wait for them.
  loadKept().then(() => {
    performance.mark('melvanda-history');
    document.documentElement.dataset.history = 'loaded';
  });
  // The clefs and the brace of the sets of one's own, which the first frame does not show.
  Promise.all(['Alt-Klav.gif', 'Tenor-Klav.gif', 'G8-Klav.gif', 'Klammer.gif'].map(loadPicture))
      .then(() => invalidate(3));
  // The offline copy is made after the first frame: its installation fetches the whole site.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(
        (error) => console.warn('MELVANDA: no offline copy:', error && error.message));
  }
  const names = [];
  for (let entry = 0; ; ++entry) {
    const pointer = program.soundName(entry);
    if (!pointer) {
      break;
    }
    const name = M.UTF8ToString(pointer);
    if (name && !names.includes(name)) {
      names.push(name);
    }
  }
  sound.preload(names);
}

// For the page's own tests and benchmark: the exercise as the module holds it.
window.melvanda = {
  state() {
    const p = program.state() >> 2;
    const v = M.HEAP32.subarray(p, p + 9);
    return {
      running: v[0], right: v[1], wrong: v[2], noteCount: v[3], currentNote: v[4],
      accidental: v[5], whiteKey: v[6], blackKey: v[7] === -999 ? null : v[7], rangeSize: v[8],
    };
  },
  // The MIDI keys of the stack of notes asked now, lowest first; none for single notes.
  stack() {
    const p = program.stack() >> 2;
    return Array.from(M.HEAP32.subarray(p + 1, p + 1 + M.HEAP32[p]));
  },
  idle: () => !busy(),
  microphone,
  keepAnswers: (on) => program.keepAnswers(on ? 1 : 0),
};

start().catch((error) => console.error('MELVANDA could not start:', error));
