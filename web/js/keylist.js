// The key list: an editable field with a drop-down list of the 14 keys. Only a real pick (a
// click on an entry, the arrow keys in the field, Return in the open list) runs the key change;
// typed text stays exactly as typed and is what the program reads.

import {command} from './bridge.js';

export const keyField = document.getElementById('cboTonartText');
const keyList = document.getElementById('cboTonartList');
const cboTonart = document.getElementById('cboTonart');
const keyDrop = cboTonart.querySelector('.drop');

let keyIndex = -1;  // the entry last picked; none at start
let highlighted = -1;

export function addKeyEntry(index, text) {
  const item = document.createElement('li');
  item.setAttribute('role', 'option');
  item.id = 'cboTonart_' + index;
  item.textContent = text;
  keyList.insertBefore(item, keyList.children[index] || null);
}

function listOpen() {
  return !keyList.hidden;
}
function highlight(index) {
  highlighted = index;
  [...keyList.children].forEach((item, i) => item.classList.toggle('current', i === index));
  keyField.setAttribute('aria-activedescendant', index >= 0 ? 'cboTonart_' + index : '');
}
function openList() {
  keyList.hidden = false;
  keyField.setAttribute('aria-expanded', 'true');
  highlight(keyIndex);
}
export function closeList() {
  keyList.hidden = true;
  keyField.setAttribute('aria-expanded', 'false');
}
function pickKey(index) {
  closeList();
  keyIndex = index;
  keyField.value = keyList.children[index].textContent;
  command(cboTonart);
}

keyDrop.addEventListener('mousedown', (event) => {
  event.preventDefault();
  keyField.focus();
});
keyDrop.addEventListener('click', () => (listOpen() ? closeList() : openList()));
keyList.addEventListener('mousedown', (event) => event.preventDefault());
keyList.addEventListener('mousemove', (event) => {
  const item = event.target.closest('li');
  if (item) {
    highlight([...keyList.children].indexOf(item));
  }
});
keyList.addEventListener('click', (event) => {
  const item = event.target.closest('li');
  if (item) {
    pickKey([...keyList.children].indexOf(item));
  }
});
keyField.addEventListener('keydown', (event) => {
  const count = keyList.children.length;
  let act = null;
  if ((event.altKey && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) ||
      event.key === 'F4') {
    act = () => (listOpen() ? closeList() : openList());
  } else if (listOpen()) {
    if (event.key === 'ArrowDown') {
      act = () => highlight(Math.min(count - 1, highlighted + 1));
    } else if (event.key === 'ArrowUp') {
      act = () => highlight(Math.max(0, highlighted - 1));
    } else if (event.key === 'Enter') {
      act = () => (highlighted >= 0 ? pickKey(highlighted) : closeList());
    } else if (event.key === 'Escape') {
      act = closeList;
    }
  } else if (event.key === 'ArrowDown' && keyIndex + 1 < count) {
    act = () => pickKey(keyIndex + 1);
  } else if (event.key === 'ArrowUp' && keyIndex - 1 >= 0) {
    act = () => pickKey(keyIndex - 1);
  }
  if (act) {
    event.preventDefault();
    act();
  }
});
keyField.addEventListener('blur', closeList);
