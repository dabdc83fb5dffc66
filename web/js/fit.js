// The window on the screen it is shown on. A desktop browser, or a phone or tablet where the
// whole answer panel gives a finger keys of 44 CSS pixels, shows the window as laid out, scaled
// down uniformly when the browser is smaller (and up to the screen on such a tablet). A
// smaller phone or tablet gets, in landscape, the touch layout: the staff and the answer panel as
// large as the screen allows, the panel showing only the keys the chosen range can ask for and
// a neighbour on each side, the start button and the counts beside the staff, the other
// settings behind a button; in portrait, the whole window scaled and a line asking to turn the
// device.
//
// The screen's size is the layout viewport's as the page sees it without the window: a mobile
// browser widens `innerWidth` to the 790 pixels of the window, the document element's client
// size does not.

import {M, program} from './bridge.js';
import {setScales} from './paint.js';

// The window's layout is fixed at 790 x 565 CSS pixels with the menu bar.
const WindowWidth = 790;
const WindowHeight = 565;
// The whole panel: 29.1 white keys on a drawing area 777 pixels wide.
const PanelUnits = 29.1;
const PanelKeyWidth = 777 / PanelUnits;
const FingerWidth = 44;
// The lowest drawing area whose octave names fit their row at their size.
const PanelTextHeight = 211;
// The part of the client area the staff and its notes are drawn in.
const Staff = {left: 250, top: 0, width: 495, height: 243};
// The column of the start button, the feedback and the counts beside the staff, and its
// controls' places in it (CSS pixels at scale 1).
const Column = {width: 172, height: 180};
const ColumnPlaces = {
  Command1: [4, 4], lblFelRätt: [4, 50], Label3: [4, 104], Label2: [36, 96], Label1: [92, 104],
  Label5: [120, 96], cmdSettings: [4, 142, 163, 34],
};
// The settings behind the button: the two frames side by side, the note count below the first.
const SettingsPlaces = {Frame1: [0, 0], Frame2: [171, 0], Label4: [4, 98], Text1: [113, 96]};

const $ = (id) => document.getElementById(id);
const frm = $('frmMain');
const client = $('client');
const menubar = $('menubar');
const staffCanvas = $('staff');
const Picture1 = $('Picture1');
const Picture2 = $('Picture2');
const panelCanvas = Picture2.querySelector('canvas');
const settingsButton = $('cmdSettings');
const turnHint = $('turnHint');
const keyList = $('cboTonartList');
const rangeButtons = [0, 1, 2, 3].map((i) => $('Option1_' + i).querySelector('input'));
const placed = [frm, client, menubar, staffCanvas, Picture1, Picture2, panelCanvas,
  keyList, ...Object.keys(ColumnPlaces).map($), ...Object.keys(SettingsPlaces).map($)];
const laidOut = new Map(placed.map((e) => [e, e.getAttribute('style') || '']));

let layout = '';
let key = '';
let settingsOpen = false;

// Not the visual viewport's: that one shrinks under a pinch zoom and the on-screen keyboard, which
// should not lay the window out again.
function screenSize() {
  const root = document.documentElement;
  return {width: root.clientWidth || window.innerWidth, height: root.clientHeight || window.innerHeight};
}

// A phone's or tablet's browser fills the screen across (in either orientation, whatever the
// system reports as the screen's width); a browser window on a desktop's touch screen need not,
// and keeps the window as laid out.
function fillsScreen(width, height) {
  const long = Math.max(screen.width, screen.height);
  const short = Math.min(screen.width, screen.height);
  return width >= 0.85 * (width >= height ? long : short);
}

function restore() {
  for (const [e, style] of laidOut) {
    e.setAttribute('style', style);
  }
}

function place(e, left, top, scale = 1, width = null, height = null) {
  e.style.left = `${left}px`;
  e.style.top = `${top}px`;
  e.style.transformOrigin = '0 0';
  e.style.transform = scale === 1 ? '' : `scale(${scale})`;
  if (width !== null) {
    e.style.width = `${width}px`;
    e.style.height = `${height}px`;
  }
}

// The panel units the touch layout shows for the range now chosen, or the set of one's own: the
// keys it can ask for and a neighbour on each side, within the panel.
function panelWindow() {
  const range = rangeButtons.findIndex((b) => b.checked);
  if (range < 0) {
    const p = program.setSpan() >> 2;
    const [first, last, panelFirst, panelLast] = M.HEAP32.subarray(p, p + 4);
    return [Math.max(panelFirst - 1, first - 2), Math.min(panelLast + 0.1, last + 1)];
  }
  const span = program.answerSpan(range);
  return [Math.max(0, (span >> 8) - 2), Math.min(PanelUnits, (span & 0xff) + 1)];
}

function touchLayout(width, height) {
  frm.style.width = `${width}px`;
  frm.style.height = `${height}px`;
  frm.style.transform = '';
  place(client, 0, 0, 1, width, height);
  const panelHeight = Math.round(height * 0.5);
  const top = height - panelHeight;
  // The panel's side borders lie just off the screen: its keys get the screen's whole width.
  place(Picture2, -2, top, 1, width + 4, panelHeight);
  place(panelCanvas, 1, 1, 1, width, panelHeight - 4);
  if (typeof program.panelView === 'function') {
    const [left, right] = panelWindow();
    program.panelView(left, right, width, panelHeight - 4);
  }

  const c = Math.min(1.5, top / Column.height);
  const columnLeft = width - Column.width * c;
  for (const [name, [x, y, w, h]] of Object.entries(ColumnPlaces)) {
    place($(name), columnLeft + x * c, y * c, c, w === undefined ? null : w,
        h === undefined ? null : h);
  }
  // The staff with the lamp beside its right end, as in the window.
  const lamp = 51;
  const s = Math.min(top / Staff.height, (columnLeft - 8) / (Staff.width + lamp));
  const staffLeft = (columnLeft - (Staff.width + lamp) * s) / 2;
  const staffTop = (top - Staff.height * s) / 2;
  place(staffCanvas, staffLeft - Staff.left * s, staffTop - Staff.top * s, s);
  place(Picture1, staffLeft + (Staff.width + 4) * s, (top - 113 * s) / 2, s);
  setScales(s, 1, Math.min(1, (panelHeight - 4) / PanelTextHeight));

  // The settings lie over the staff while they are open, as large as its place allows.
  settingsButton.setAttribute('aria-expanded', String(settingsOpen));
  client.classList.toggle('settings-open', settingsOpen);
  place(menubar, 0, 0, 1, columnLeft, 18);
  const q = Math.min((columnLeft - 16) / 334, (top - 26) / 137);
  for (const [name, [x, y]] of Object.entries(SettingsPlaces)) {
    place($(name), 8 + x * q, 22 + y * q, q);
  }
  // The key list drops down to the screen's bottom edge and scrolls from there.
  // (Both may be hidden now: their places are read from their styles.)
  const listTop = 22 + (parseFloat(keyList.parentElement.style.top) +
      parseFloat(getComputedStyle(keyList).top)) * q;
  keyList.style.maxHeight = `${(height - listTop) / q - 4}px`;
  keyList.style.overflowY = 'auto';
}

export function fitToWindow() {
  const {width, height} = screenSize();
  const fit = Math.min(width / WindowWidth, height / WindowHeight);
  const touchDevice = matchMedia('(pointer: coarse)').matches && fillsScreen(width, height);
  const next = !touchDevice || PanelKeyWidth * fit >= FingerWidth ? 'full'
    : width >= height ? 'touch' : 'portrait';
  const bound = typeof program.panelView === 'function';
  const nextKey = [next, width, height, settingsOpen, bound,
    rangeButtons.findIndex((b) => b.checked)].join();
  if (nextKey === key) {
    return;
  }
  const wasTouch = layout === 'touch';
  key = nextKey;
  layout = next;
  document.documentElement.dataset.layout = layout;
  settingsButton.hidden = layout !== 'touch';
  turnHint.hidden = layout !== 'portrait';
  restore();
  if (layout === 'touch') {
    touchLayout(width, height);
    return;
  }
  client.classList.remove('settings-open');
  if (wasTouch && typeof program.panelView === 'function') {
    program.panelView(0, 0, 0, 0);
  }
  let scale = touchDevice ? fit : Math.min(1, fit);
  if (layout === 'portrait') {
    const hint = turnHint.offsetHeight;
    scale = Math.min(width / WindowWidth, (height - hint) / WindowHeight);
    turnHint.style.top = `${Math.round(WindowHeight * scale)}px`;
  }
  frm.style.transform = scale !== 1 ? `scale(${scale})` : '';
  setScales(scale, scale);
}

settingsButton.addEventListener('click', () => {
  settingsOpen = !settingsOpen;
  fitToWindow();
});
for (const button of rangeButtons) {
  button.addEventListener('change', fitToWindow);
}
// The program shows a set of one's own (no button chosen) or a range it was chosen as.
rangeButtons[0].addEventListener('rangeshown', () => {
  key = '';
  fitToWindow();
});
window.addEventListener('resize', fitToWindow);
window.addEventListener('orientationchange', fitToWindow);
