// The message boxes: a modal dialog with a title, a text, the information icon where asked for,
// and OK. The promise settles when the user has closed it; the program waits for that.

import {closeList} from './keylist.js';
import {closeMenu} from './menus.js';

const dialog = document.getElementById('messageBox');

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
