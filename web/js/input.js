// The user's input while the program carries out an action. The desktop holds back a click on
// a control while a key sounds or a box is open and delivers it afterwards, in order. Here the
// program queues its own events (presses on the panel, handlers), but a click on a control also
// has its native effect (a button ticked, a menu opened): such an event is held back, handed to
// the program's queue by number, and repeated when its turn comes.

import {busy, call} from './bridge.js';

const frm = document.getElementById('frmMain');
const waiting = new Map();  // held-back events by number: what repeats them
let nextEvent = 1;
let replaying = false;

function heldBack(event) {
  return busy() && !replaying && event.isTrusted && frm.contains(event.target);
}

function holdBack(repeat) {
  const number = nextEvent++;
  waiting.set(number, repeat);
  call('holdBack', number);
}

// The program's turn for a held-back event: it takes effect now, and whatever it starts runs in
// its place in the program's queue.
export function replay(number) {
  const repeat = waiting.get(number);
  waiting.delete(number);
  if (!repeat) {
    return;
  }
  replaying = true;
  try {
    repeat();
  } finally {
    replaying = false;
  }
}

export function forgetHeldInput() {
  waiting.clear();
}

document.addEventListener('click', (event) => {
  if (heldBack(event)) {
    event.preventDefault();
    event.stopImmediatePropagation();
    const target = event.target;
    holdBack(() => target.click());
  }
}, true);

// Keys that the page handles itself (menus, the key list, moving between option buttons) wait
// the same way. `handler(event, probe)` says whether it takes the key; with `probe` it only
// says so.
export function gatedKeys(handler) {
  return (event) => {
    if (heldBack(event)) {
      const copy = {
        key: event.key, altKey: event.altKey, ctrlKey: event.ctrlKey, shiftKey: event.shiftKey,
        target: event.target, preventDefault() {}, stopPropagation() {},
      };
      if (handler(copy, true)) {
        event.preventDefault();
        event.stopPropagation();
        holdBack(() => handler(copy, false));
      }
      return;
    }
    handler(event, false);
  };
}
