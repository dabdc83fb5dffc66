// The message boxes: a modal dialog with a title, a text, the information icon where asked for,
// and OK. The promise settles when the user has closed it; the program waits for that.

import {closeList} from './keylist.js';
import {closeMenu} from './menus.js';

const dialog = document.getElementById('messageBox');

const askBox = document.getElementById('askBox');

// A question with Ja and Nej; the promise settles with true for Ja (Escape answers Nej).
export function ask(title, text) {
  return new Promise((resolve) => {
    closeMenu();
    closeList();
    document.getElementById('askBoxTitle').textContent = title;
    askBox.querySelector('.text').textContent = text;
    askBox.returnValue = '';
    askBox.addEventListener('close', () => resolve(askBox.returnValue === 'ja'), {once: true});
    askBox.showModal();
    askBox.querySelector('button[value="nej"]').focus();
  });
}

export function messageBox(title, text, information) {
  return new Promise((resolve) => {
    closeMenu();
    closeList();
    document.getElementById('messageBoxTitle').textContent = title;
    dialog.querySelector('.text').textContent = text;
    dialog.querySelector('.icon').hidden = !information;
    dialog.addEventListener('close', () => resolve(), {once: true});
    dialog.showModal();
    dialog.querySelector('button').focus();
  });
}
