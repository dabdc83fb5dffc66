// "Välj toner…": the program draws the chooser of notes on the dialog's canvas; a press on it is
// handed to the program, which draws it again where it changed. "OK" closes the dialog once the
// program accepts the set; "Avbryt" and Escape close it and leave everything as it was.

import {M, program} from './bridge.js';
import {closeList} from './keylist.js';
import {closeMenu} from './menus.js';
import {invalidate, setStatisticsScale} from './paint.js';

const NotesCanvas = 3;
const box = document.getElementById('notesBox');
const picture = box.querySelector('.picture');
const canvas = document.getElementById('notes');
let answer = false;

// As wide as the screen lets it be, up to its own size.
function fit() {
  if (!box.open) {
    return;
  }
  const around = box.offsetWidth - picture.offsetWidth;
  const room = document.documentElement.clientWidth - 8 - around;
  const scale = Math.max(0.1, Math.min(1, room / canvas.offsetWidth));
  picture.firstElementChild.style.width = `${canvas.offsetWidth * scale}px`;
  picture.firstElementChild.style.height = `${canvas.offsetHeight * scale}px`;
  canvas.style.transform = scale < 1 ? `scale(${scale})` : '';
  setStatisticsScale(scale, NotesCanvas);
}
addEventListener('resize', fit);

// The promise settles with true for "OK", once the dialog is closed.
export function showNoteChooser() {
  return new Promise((resolve) => {
    closeMenu();
    closeList();
    answer = false;
    box.addEventListener('close', () => resolve(answer), {once: true});
    box.showModal();
    fit();
    invalidate(NotesCanvas);
    box.querySelector('button[value="ok"]').focus();
  });
}

canvas.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  const rect = canvas.getBoundingClientRect();
  const x = (event.clientX - rect.left) * canvas.offsetWidth / rect.width;
  const y = (event.clientY - rect.top) * canvas.offsetHeight / rect.height;
  if (M !== null) {
    program.notesPress(x, y);
  }
});
box.querySelector('button[value="ok"]').addEventListener('click', () => {
  if (M !== null && program.notesOk() !== 0) {
    answer = true;
    box.close();
  }
});
box.querySelector('button[value="cancel"]').addEventListener('click', () => box.close());
