// The menu bar: a press opens a menu, Alt and a menu's underlined letter open it with its first
// entry ready for the keyboard, the arrow keys move between entries and menus, an entry's letter
// chooses it. A chosen entry reports itself to the program by its id, the entry's name in the
// layout table; one that shows or changes the kept answers (data-needs-kept-answers, from the
// table) waits until they are all in.

import {command} from './bridge.js';
import {withHistory} from './progress.js';

const frm = document.getElementById('frmMain');
const menus = [...document.querySelectorAll('#menubar .menu')];
let openMenu = null;

// A checkable entry (role menuitemcheckbox) shows the state the program gives it.
export function menuCheck(name, checked) {
  const item = document.getElementById(name);
  if (item) {
    item.setAttribute('aria-checked', checked ? 'true' : 'false');
  }
}

function showMenu(menu, focusFirst) {
  closeMenu();
  openMenu = menu;
  menu.classList.add('open');
  const popup = menu.querySelector('.popup');
  popup.hidden = false;
  if (focusFirst) {
    popup.querySelector('button').focus();
  }
}

export function closeMenu() {
  if (openMenu) {
    openMenu.classList.remove('open');
    openMenu.querySelector('.popup').hidden = true;
    openMenu = null;
  }
}

menus.forEach((menu, index) => {
  const title = menu.querySelector(':scope > button');
  title.addEventListener('mousedown', (event) => {
    event.preventDefault();
    if (openMenu === menu) {
      closeMenu();
    } else {
      showMenu(menu, false);
    }
  });
  title.addEventListener('click', (event) => {
    if (event.detail === 0) {
      showMenu(menu, true);
    }
  });
  title.addEventListener('mouseenter', () => {
    if (openMenu && openMenu !== menu) {
      showMenu(menu, false);
    }
  });
  const items = [...menu.querySelectorAll('.popup > button')];
  items.forEach((item) => {
    item.addEventListener('click', () => {
      closeMenu();
      if (item.hasAttribute('data-needs-kept-answers')) {
        withHistory(() => command(item));
      } else {
        command(item);
      }
    });
  });
  menu.addEventListener('keydown', (event) => {
    if (!openMenu) {
      return;
    }
    const position = items.indexOf(document.activeElement);
    let act = null;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const step = event.key === 'ArrowDown' ? 1 : -1;
      act = () => items[(position + step + items.length) % items.length].focus();
    } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      const step = event.key === 'ArrowRight' ? 1 : -1;
      act = () => showMenu(menus[(index + step + menus.length) % menus.length], true);
    } else if (event.key === 'Escape') {
      act = closeMenu;
    } else {
      const item = items.find((b) => b.dataset.key === event.key.toLowerCase());
      if (item) {
        act = () => item.click();
      }
    }
    if (act) {
      event.preventDefault();
      act();
    }
  });
});

// Alt and a menu's underlined letter open that menu with its first entry ready.
document.addEventListener('keydown', (event) => {
  if (!event.altKey || event.ctrlKey || !frm.contains(event.target) && event.target !== document.body) {
    return;
  }
  const menu = menus.find((m) => m.querySelector(':scope > button').accessKey === event.key.toLowerCase());
  if (menu) {
    event.preventDefault();
    showMenu(menu, true);
  }
});
document.addEventListener('mousedown', (event) => {
  if (openMenu && !openMenu.contains(event.target)) {
    closeMenu();
  }
});
