// The window's controls as the program reads and writes them: the settings it reads when a rule
// needs them, and the counts, feedback, lamp and the answer panel's description it shows. The
// option buttons and the start button report themselves to the program.

import {command} from './bridge.js';
import {hex} from './paint.js';
import {keyField} from './keylist.js';

const $ = (id) => document.getElementById(id);
const Option1 = [0, 1, 2, 3].map((i) => $('Option1_' + i).querySelector('input'));
const optVisa = [0, 1, 2].map((i) => $('optVisa_' + i).querySelector('input'));
const chkLjud = $('chkLjud').querySelector('input');
const Text1 = $('Text1');
const Command1 = $('Command1');
const Picture1 = $('Picture1');
const Picture2 = $('Picture2');
const lblFelRätt = $('lblFelRätt');
const countBoxes = [$('Label2'), $('Label5')];

export const controls = {
  text(control) {
    return control === 0 ? keyField.value : Text1.value;
  },
  soundOn() {
    return chkLjud.checked;
  },
  showCount(which, text) {
    countBoxes[which].textContent = text;
  },
  showFeedback(lamp, background, caption, points) {
    if (lamp >= 0) {
      Picture1.style.background = hex(lamp);
    }
    if (background >= 0) {
      lblFelRätt.style.background = hex(background);
    }
    if (points > 0) {
      lblFelRätt.style.fontSize = points + 'pt';
    }
    if (caption !== null) {
      lblFelRätt.textContent = caption;
    }
  },
  noteCountRefused() {
    Text1.focus();
    Text1.select();
  },
  setKeyText(text) {
    keyField.value = text;
  },
  focusStart() {
    Command1.focus();
  },
  describePanel(text) {
    Picture2.title = text;
    if (text) {
      Picture2.setAttribute('aria-description', text);
    } else {
      Picture2.removeAttribute('aria-description');
    }
  },
};

Command1.addEventListener('click', () => command(Command1));

// Option buttons: one of each group is selected; selecting another reports it. Arrow keys move
// to the next button of the group and select it.
function optionGroup(buttons) {
  buttons.forEach((button, index) => {
    button.addEventListener('click', () => {
      if (buttons.some((b, i) => i !== index && b.checked)) {
        buttons.forEach((b, i) => { b.checked = i === index; });
        command(button.closest('label'));
      }
      button.checked = true;
    });
    button.addEventListener('keydown', (event) => {
      const step = {ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1}[event.key];
      if (step) {
        event.preventDefault();
        const next = buttons[(index + step + buttons.length) % buttons.length];
        next.focus();
        if (!next.checked) {
          next.click();
        }
      }
    });
  });
}
optionGroup(Option1);
optionGroup(optVisa);
