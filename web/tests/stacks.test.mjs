// Chords in the page, answered with real mouse presses as a pupil answers them: "Övning" >
// "Treklanger", a key outside the chord wrong at once, the chord's keys in any order each marked
// in the marks' colour, a marked key pressed again unmarked, the chord's name after the last,
// giving way to "RÄTT" a moment later, and the next chord.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openSite, settled, useSite} from '../testlib/browser.mjs';
import {panelBox, pointIn, keyUnits, text} from '../testlib/window.mjs';

const chromium = useSite();

// The panel's keys by MIDI note: 36 is the first white key.
function keyOf(midi) {
  const octave = Math.floor((midi - 36) / 12);
  const white = [0, -1, 1, -2, 2, 3, -4, 4, -5, 5, -6, 6][(midi - 36) % 12];
  return white >= 0 ? keyUnits(octave * 7 + white + 1, null) :
    keyUnits(null, octave * 7 - white);
}

// Presses the key of `midi` and gives the panel's colour where it was pressed, once drawn.
async function press(page, midi) {
  const box = await panelBox(page);
  const {x, y} = keyOf(midi);
  const p = pointIn(box, x, y);
  await page.mouse.click(p.x, p.y);
  await settled(page);
  return page.evaluate((px, py) => {
    const c = document.querySelector('#Picture2 canvas');
    const r = c.getBoundingClientRect();
    const data = c.getContext('2d').getImageData(Math.round((px - r.left) * c.width / r.width),
        Math.round((py - r.top) * c.height / r.height), 1, 1).data;
    return `${data[0]},${data[1]},${data[2]}`;
  }, p.x, p.y);
}

const marked = '120,200,255';

test('a triad answered with the mouse: wrong key, marks in any order, its name, the next', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await page.click('#chkLjud');
  await page.click('#mnuPractice > button');
  await page.click('#mnuTriads');
  assert.deepEqual(await page.$$eval('#mnuPractice .popup button',
      (items) => items.map((b) => b.getAttribute('aria-checked'))), ['false', 'false', 'true', 'false']);
  await page.click('#Command1');
  await settled(page);
  const chord = await page.evaluate(() => window.melvanda.stack());
  assert.equal(chord.length, 3);

  assert.equal(await press(page, chord[2]), marked);
  assert.notEqual(await press(page, chord[2] + 1), marked, 'a key outside: the marks clear');
  assert.equal(await text(page, 'lblFelRätt'), 'FEL');
  assert.deepEqual(await page.evaluate(() => window.melvanda.stack()), chord, 'the chord stays');

  assert.equal(await press(page, chord[1]), marked);
  assert.notEqual(await press(page, chord[1]), marked, 'pressed again: unmarked');
  for (const key of [chord[2], chord[0], chord[1]]) {
    await press(page, key);
  }
  const name = await text(page, 'lblFelRätt');
  assert.match(name, /^[A-Ha-h](iss|ess|is|es|s)?(-dur|-moll| förminskad| överstigande)/);
  assert.equal(await text(page, 'Label2'), '1');
  assert.notDeepEqual(await page.evaluate(() => window.melvanda.stack()), chord, 'the next chord');
  await page.waitForFunction(
      () => document.getElementById('lblFelRätt').textContent === 'RÄTT', {timeout: 5000});
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  await page.close();
});
