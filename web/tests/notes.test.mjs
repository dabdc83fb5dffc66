// "Inställningar > Välj toner…" and "Notnamn" in the page, as a pupil uses them with the mouse:
// the chooser's canvas clicked, "OK" practising alto landmarks (no clef-and-range button chosen,
// the panel's description naming the set, an exercise answered), "Avbryt" changing nothing, and
// a note name style chosen from the submenu.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openSite, settled, useSite} from '../testlib/browser.mjs';
import {answerRight, state} from '../testlib/window.mjs';

const chromium = useSite();

// The chooser's parts (window/note_chooser.cpp), in CSS pixels of its canvas (twips / 15).
const Alto = {x: 3378 / 15, y: 350 / 15};
const Landmarks = {x: 890 / 15, y: 5850 / 15};
const Nothing = {x: 6354 / 15, y: 5850 / 15};

async function openChooser(page) {
  await page.click('#mnuSettings > button');
  await page.click('#mnuChooseNotes');
  await page.waitForFunction(() => document.getElementById('notesBox').open);
}

async function clickChooser(page, at) {
  const box = await page.$eval('#notes', (c) => {
    const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, scale: r.width / c.offsetWidth};
  });
  await page.mouse.click(box.left + at.x * box.scale, box.top + at.y * box.scale);
}

const shown = (page) => page.evaluate(() => ({
  ranges: [0, 1, 2, 3].map((i) => document.querySelector(`#Option1_${i} input`).checked),
  says: document.getElementById('Picture2').title,
  open: document.getElementById('notesBox').open,
}));

test('OK practises alto landmarks; Avbryt leaves them; a range button brings the ranges back', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await openChooser(page);
  await clickChooser(page, Alto);
  await clickChooser(page, Landmarks);
  await page.click('#notesBox button[value="ok"]');
  await settled(page);
  assert.deepEqual(await shown(page),
      {ranges: [false, false, false, false], says: 'Övar: Landmärken i altklav', open: false});

  await page.click('#Command1');
  await settled(page);
  await answerRight(page);
  await settled(page);
  assert.equal((await state(page)).right, 1);

  await openChooser(page);
  await clickChooser(page, Nothing);
  await page.click('#notesBox button[value="ok"]');  // an empty set is refused
  assert.equal((await shown(page)).open, true);
  await page.click('#notesBox button[value="cancel"]');
  await settled(page);
  assert.deepEqual(await shown(page),
      {ranges: [false, false, false, false], says: 'Övar: Landmärken i altklav', open: false});
  assert.equal((await state(page)).running, 1);

  await page.click('#Option1_2');
  await settled(page);
  assert.deepEqual(await shown(page), {ranges: [false, false, true, false], says: '', open: false});
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  await page.close();
});

test('Notnamn: a style chosen from the submenu shows its mark alone', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await page.click('#mnuSettings > button');
  await page.hover('#mnuNoteNames');
  await page.click('#mnuNamesFixedDo');
  await settled(page);
  const marks = await page.$$eval('#mnuNoteNamesMenu button',
      (items) => items.map((i) => i.getAttribute('aria-checked')));
  assert.deepEqual(marks, ['false', 'false', 'true']);
  assert.equal(await page.$eval('#mnuNoteNamesMenu', (m) => m.hidden), true);
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  await page.close();
});
