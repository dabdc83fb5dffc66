// The window as the page shows it at start-up: every control's kind, caption, place and size
// (twips / 15), fonts, colours, start states, keyboard order and focus; the menus with their
// access keys and boxes; crisp canvases at device pixel ratios 1, 2 and 3; and the whole layout
// scaled down in a smaller browser window.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {openSite, useSite} from '../testlib/browser.mjs';

const twips = (left, top, width, height) => [left, top, width, height].map((v) => v / 15);

// name: [kind, parent, caption, left, top, width, height] (twips, relative to the parent).
const controls = {
  Frame1: ['frame', 'client', '', ...twips(60, 60, 2445, 1365)],
  Option1_0: ['radio', 'Frame1', 'Diskant, Litet omfång (E - F)', ...twips(30, 120, 2265, 255)],
  Option1_1: ['radio', 'Frame1', 'Bas, Litet omfång (G - A)', ...twips(30, 330, 2205, 255)],
  Option1_2: ['radio', 'Frame1', 'Diskant, Stort omfång (A - C)', ...twips(30, 570, 2325, 255)],
  Option1_3: ['radio', 'Frame1', 'Bas, Stort omfång (C - E)', ...twips(30, 810, 2175, 255)],
  chkLjud: ['checkbox', 'Frame1', 'Ljud', ...twips(60, 1080, 1575, 225)],
  Frame2: ['frame', 'client', '', ...twips(60, 1440, 2445, 2055)],
  Label8: ['label', 'Frame2', 'Visa:', ...twips(120, 180, 1305, 195)],
  optVisa_0: ['radio', 'Frame2', 'Enbart Pianoklaviatur', ...twips(90, 420, 1875, 195)],
  optVisa_1: ['radio', 'Frame2', 'Enbart Notnamn', ...twips(90, 630, 1875, 195)],
  optVisa_2: ['radio', 'Frame2', 'Pianoklaviatur + Notnamn', ...twips(90, 840, 2145, 195)],
  Label7: ['label', 'Frame2', 'Välj tonart:', ...twips(150, 1320, 1755, 225)],
  cboTonart: ['combobox', 'Frame2', 'C-dur  A-moll', ...twips(120, 1560, 2235, 360)],
  Picture1: ['picture', 'client', '', ...twips(11160, 960, 645, 1695)],
  Picture2: ['picture', 'client', '', ...twips(60, 3660, 11715, 3675)],
  Label4: ['label', 'client', 'Antal noter som visas under övningen:', ...twips(90, 7500, 1575, 435)],
  Text1: ['textbox', 'client', '10', ...twips(1770, 7500, 555, 480)],
  Command1: ['button', 'client', 'Starta ny övning', ...twips(3030, 7380, 2445, 615)],
  lblFelRätt: ['box', 'client', '', ...twips(5610, 7380, 1965, 615)],
  Label3: ['label', 'client', 'Antal   Rätt:', ...twips(8010, 7500, 465, 405)],
  Label2: ['box', 'client', '', ...twips(8490, 7410, 735, 585)],
  Label1: ['label', 'client', 'Antal  Fel:', ...twips(9630, 7500, 435, 405)],
  Label5: ['box', 'client', '', ...twips(10080, 7410, 735, 585)],
};

// Reads every control as the page lays it out.
function readControls(names) {
  const kindOf = (e) => {
    const input = e.matches('input') ? e : e.querySelector(':scope > input');
    if (e.matches('button')) return 'button';
    if (e.classList.contains('frame')) return 'frame';
    if (e.classList.contains('box')) return 'box';
    if (e.classList.contains('label')) return 'label';
    if (e.querySelector('[role=combobox]')) return 'combobox';
    if (input) return input.type === 'text' ? 'textbox' : input.type;
    return 'picture';
  };
  return Object.fromEntries(names.map((name) => {
    const e = document.getElementById(name);
    const box = e.getBoundingClientRect();
    const parent = e.parentElement.closest('.frame, #client');
    const origin = parent.getBoundingClientRect();
    const field = e.classList.contains('frame') ? null
      : e.querySelector('input[type=text]') || (e.matches('input') ? e : null);
    const style = getComputedStyle(e);
    return [name, {
      kind: kindOf(e),
      parent: parent.id,
      // A frame's caption is its own text, not its controls'.
      caption: field ? field.value : e.classList.contains('frame')
        ? [...e.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('').trim()
        : e.textContent,
      geometry: [box.left - origin.left, box.top - origin.top, box.width, box.height],
      font: `${style.fontWeight} ${style.fontSize}`,
      family: style.fontFamily,
      background: style.backgroundColor,
      fits: e.scrollWidth <= e.clientWidth + 1 && e.scrollHeight <= e.clientHeight + 1,
    }];
  }));
}

const chromium = useSite();

describe('the window at start-up', () => {
  let page;
  let seen;
  before(async () => {
    page = await openSite(chromium.browser, chromium.url);
    seen = await page.evaluate(readControls, Object.keys(controls));
  });
  after(() => page.close());

  test('title, client area below the menu bar, top-left place', async () => {
    assert.equal(await page.title(), 'MELVANDA');
    const [client, bar] = await page.evaluate(() => ['client', 'menubar'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    }));
    assert.deepEqual(client, [0, 18, 790, 547]);
    assert.deepEqual(bar, [0, 0, 790, 18]);
  });

  test('every control: kind, parent, caption, place and size', () => {
    for (const [name, [kind, parent, caption, ...geometry]] of Object.entries(controls)) {
      assert.deepEqual(seen[name], {...seen[name], kind, parent, caption, geometry}, name);
    }
  });

  test('fonts: Liberation Sans, 7.5 pt except the large ones; nothing is cut off', async () => {
    const big = {cboTonart: '400 13px', Text1: '700 24px', Command1: '700 18px',
      lblFelRätt: '700 24px', Label2: '700 32px', Label5: '700 32px'};
    for (const [name, control] of Object.entries(seen)) {
      assert.match(control.family, /^"Liberation Sans"/, name);
      assert.equal(control.font, big[name] || '400 10px', name);
    }
    assert.ok(await page.evaluate(() => document.fonts.check('10px "Liberation Sans"') &&
                                        document.fonts.check('bold 24px "Liberation Sans"')));
    // The captions fit their boxes; the three narrow labels take two lines.
    for (const name of ['Option1_0', 'Option1_2', 'optVisa_2', 'chkLjud', 'Label7', 'Command1']) {
      assert.ok(seen[name].fits, name);
    }
    const lines = await page.evaluate(() => ['Label4', 'Label3', 'Label1'].map((id) => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById(id));
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    }));
    assert.deepEqual(lines, [2, 2, 2]);
  });

  test('colours and start states', async () => {
    const colours = {Text1: 'rgb(255, 255, 0)', Label2: 'rgb(0, 255, 0)', Label5: 'rgb(255, 0, 0)',
      lblFelRätt: 'rgb(255, 255, 255)', Picture1: 'rgb(255, 255, 255)', Label4: 'rgb(255, 255, 255)',
      Label3: 'rgb(255, 255, 255)', Label1: 'rgb(255, 255, 255)'};
    for (const [name, colour] of Object.entries(colours)) {
      assert.equal(seen[name].background, colour, name);
    }
    const checked = await page.$$eval('#frmMain input[type=radio], #frmMain input[type=checkbox]',
        (inputs) => inputs.filter((i) => i.checked).map((i) => i.parentElement.id));
    assert.deepEqual(checked, ['Option1_2', 'chkLjud', 'optVisa_2']);
    const s = await page.evaluate(() => window.melvanda.state());
    assert.equal(s.running, 0);
    assert.equal(s.rangeSize, 17);
  });

  test('keyboard order from the start button, which has the focus', async () => {
    const order = ['Command1', 'Picture1', 'Option1_0', 'Option1_1', 'Picture2', 'Option1_2',
      'Option1_3', 'Text1', 'optVisa_0', 'optVisa_1', 'optVisa_2', 'chkLjud', 'cboTonart'];
    const focused = () => page.evaluate(() => document.activeElement.closest('.control').id);
    assert.equal(await focused(), 'Command1');
    const seenOrder = [await focused()];
    for (let i = 1; i < order.length; ++i) {
      await page.keyboard.press('Tab');
      seenOrder.push(await focused());
    }
    assert.deepEqual(seenOrder, order);
  });

  test('the key list holds the 14 keys, C major first', async () => {
    await page.click('#cboTonart .drop');
    const entries = await page.$$eval('#cboTonartList li', (items) => items.map((i) => i.textContent));
    assert.equal(entries.length, 14);
    assert.equal(entries[0], 'C-dur  A-moll');
    assert.equal(entries[13], 'Tillfälliga förtecken');
    assert.ok(await page.$eval('#cboTonartList', (l) => !l.hidden && l.getBoundingClientRect().height > 14 * 16));
    await page.keyboard.press('Escape');
    assert.ok(await page.$eval('#cboTonartList', (l) => l.hidden));
  });
});

describe('menus and their boxes', () => {
  let page;
  before(async () => {
    page = await openSite(chromium.browser, chromium.url);
  });
  after(() => page.close());

  const dialog = () => page.$eval('dialog', (d) => ({
    open: d.open, title: d.querySelector('.title').textContent, text: d.querySelector('.text').textContent,
    icon: !d.querySelector('.icon').hidden, buttons: [...d.querySelectorAll('button')].map((b) => b.textContent),
  }));

  test('four menus with their entries and access keys', async () => {
    const menus = await page.$$eval('#menubar .menu', (ms) => ms.map((m) => ({
      id: m.id,
      caption: m.querySelector(':scope > button').dataset.caption,
      underlined: m.querySelector(':scope > button u').textContent,
      entries: [...m.querySelectorAll('.popup > *')].map((e) => e.dataset.caption || e.tagName),
    })));
    assert.deepEqual(menus, [
      {id: 'mnuArkiv', caption: '&Arkiv', underlined: 'A',
        entries: ['&Statistik', '&Exportera resultat…', '&Radera statistik…', 'HR', '&Avsluta']},
      {id: 'mnuPractice', caption: 'Ö&vning', underlined: 'v',
        entries: ['&Enstaka toner', '&Intervall', '&Treklanger', '&Fyrklanger']},
      {id: 'mnuSettings', caption: '&Inställningar', underlined: 'I',
        entries: ['&Lyssna i mikrofonen', '&Godta alla oktaver', 'HR', 'Öva mest på &svåra toner',
          'HR', 'Välj &toner…', '&Notnamn', 'DIV', 'C D E F G A &H', 'C D E F G A &B',
          '&do re mi fa sol la si']},
      {id: 'mnuHjälp', caption: '&Hjälp', underlined: 'H', entries: ['&Instruktioner', 'HR', '&Om...']},
    ]);
  });

  test('Alt+H, I shows the instructions; OK closes the box; twice the same', async () => {
    for (let i = 0; i < 2; ++i) {
      await page.keyboard.down('Alt');
      await page.keyboard.press('KeyH');
      await page.keyboard.up('Alt');
      await page.keyboard.press('KeyI');
      await page.waitForFunction(() => document.querySelector('dialog').open);
      assert.deepEqual(await dialog(), {open: true, title: 'MELVANDA', icon: false, buttons: ['OK'],
        text: 'Klicka på Start-knappen. Därefter visas slumpmässigt det antal noter som förinställts. ' +
          'Svara efter varje visad not genom att klicka med musen på rätt tangent (eller notnamn). ' +
          'När övningen är klar, visas en meny med antal felaktiga svar, samt den tid som förbrukats ' +
          'under övningen.'});
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.melvanda.idle() && !document.querySelector('dialog').open);
    }
  });

  test('Hjälp > Om... with the mouse: the About box with the information icon', async () => {
    await page.click('#mnuHjälp > button');
    await page.click('#mnuOm');
    await page.waitForFunction(() => document.querySelector('dialog').open);
    const box = await dialog();
    assert.equal(box.title, 'Om MELVANDA');
    assert.ok(box.icon);
    assert.ok(box.text.startsWith('PROGRAM FÖR TRÄNING AV MELVANDA\nVersion: 1.0.21\n' +
      'Datum:     2002-02-05\n\nDetta program är utvecklat av:\n\r\nSOLLVARDA\n\n'), box.text);
    await page.click('dialog button');
    await page.waitForFunction(() => window.melvanda.idle() && !document.querySelector('dialog').open);
  });
});

describe('drawing resolution and size', () => {
  // One-pixel borders of the keys stay exactly as many device pixels wide as the ratio.
  for (const dpr of [1, 2, 3]) {
    test(`crisp canvases at device pixel ratio ${dpr}`, async () => {
      const page = await openSite(chromium.browser, chromium.url, {dpr});
      const result = await page.evaluate((k) => {
        const staff = document.getElementById('staff');
        const panel = document.querySelector('#Picture2 canvas');
        // The border between white keys 0 and 1 lies at x = 1 of 29.1 units across 777 pixels:
        // one CSS pixel wide, in the front part of the keys (y 230).
        const x = Math.floor(777 / 29.1);
        const row = panel.getContext('2d').getImageData((x - 1) * k, 230 * k, 3 * k, 1).data;
        const grey = [];
        for (let i = 0; i < row.length; i += 4) grey.push(row[i]);
        return {staff: [staff.width, staff.height], panel: [panel.width, panel.height], grey};
      }, dpr);
      assert.deepEqual(result.staff, [790 * dpr, 547 * dpr]);
      assert.deepEqual(result.panel, [777 * dpr, 241 * dpr]);
      const expected = [...Array(3 * dpr)].map((_, i) => (i >= dpr && i < 2 * dpr ? 0 : 255));
      assert.deepEqual(result.grey, expected);
      await page.close();
    });
  }

  test('a smaller browser window shows the whole window scaled down', async () => {
    const page = await openSite(chromium.browser, chromium.url, {width: 600, height: 565});
    const box = await page.$eval('#frmMain', (e) => {
      const r = e.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    const scale = 600 / 790;
    assert.deepEqual(box.map((v) => Math.round(v * 100) / 100),
        [0, 0, 600, Math.round(565 * scale * 100) / 100]);
    await page.setViewport({width: 790, height: 300, deviceScaleFactor: 1});
    await page.waitForFunction(() => Math.abs(document.getElementById('frmMain').getBoundingClientRect().height - 300) < 0.5);
    const panel = await page.$eval('#Picture2 canvas', (c) => [c.width, c.height]);
    assert.deepEqual(panel, [Math.round(777 * 300 / 565), Math.round(241 * 300 / 565)]);
    await page.close();
  });
});
