// The staff as a pupil sees it, read from the canvas's pixels: the key signature's signs for a
// few keys in both clefs, each at its column and height, and the exercise's note head at the
// staff position the exercise expects an answer for.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openSite, settled, useSite} from '../testlib/browser.mjs';
import {state} from '../testlib/window.mjs';

const chromium = useSite();

// Staff positions (1 the top line, +1 a step down) of the signature's signs, in order.
const signs = {
  sharp: {treble: [1, 4, 0, 3, 6, 2], bass: [3, 6, 2, 5, 8, 4]},
  flat: {treble: [5, 2, 6, 3, 7, 4], bass: [7, 4, 8, 5, 2, 6]},
};
const y = (position) => (1000 + (position - 1) * 200) / 15;  // CSS pixels

// Vertical strokes longer than 30 pixels in the signature's columns: their x and middle y.
const strokes = (page) => page.evaluate(() => {
  const [left, width, height] = [360, 140, 230];
  const data = document.getElementById('staff').getContext('2d').getImageData(left, 0, width, height).data;
  const blue = (x, y) => {
    const i = (y * width + x) * 4;
    return data[i + 2] > 200 && data[i] < 120 && data[i + 1] < 120;
  };
  const columns = [];
  for (let x = 0; x < width; ++x) {
    let best = null;
    for (let y = 0, start = 0; y <= height; ++y) {
      if (y < height && blue(x, y)) continue;
      if (y - start > 30 && (!best || y - start > best[1] - best[0])) best = [start, y];
      start = y + 1;
    }
    columns.push(best);
  }
  const found = [];
  for (let x = 0; x < width; ++x) {
    if (!columns[x]) continue;
    let end = x;
    while (end + 1 < width && columns[end + 1]) ++end;
    const mid = columns[Math.floor((x + end) / 2)];
    found.push({x: left + (x + end + 1) / 2, y: (mid[0] + mid[1]) / 2});
    x = end;
  }
  return found;
});

// How much of an ellipse outline around (x, y) is blue: 1 for a note head drawn there.
const headAt = (page, x, y) => page.evaluate((cx, cy) => {
  const ctx = document.getElementById('staff').getContext('2d');
  let hits = 0;
  for (let i = 0; i < 36; ++i) {
    const a = i * Math.PI / 18;
    const [r, g, b] = ctx.getImageData(Math.round(cx + 22.67 * Math.cos(a) - 0.5), Math.round(cy + 11.33 * Math.sin(a) - 0.5), 1, 1).data;
    hits += b > 200 && r < 120 && g < 120 ? 1 : 0;
  }
  return hits / 36;
}, x, y);

// Keys whose notes are never respelled (no E sharp, H sharp, C flat or F flat), so that the
// head stands at the expected answer's position.
const cases = [
  {key: 4, range: 2, kind: 'sharp', count: 4, clef: 'treble'},   // E-dur
  {key: 9, range: 0, kind: 'flat', count: 3, clef: 'treble'},    // Eb-dur
  {key: 5, range: 3, kind: 'sharp', count: 5, clef: 'bass'},     // H-dur
  {key: 11, range: 1, kind: 'flat', count: 5, clef: 'bass'},     // Db-dur: the fifth flat in the top space
];

for (const c of cases) {
  test(`${c.count} ${c.kind}s in the ${c.clef} clef, and the note head`, async () => {
    const page = await openSite(chromium.browser, chromium.url);
    if (c.range !== 2) {
      await page.click(`#Option1_${c.range}`);
    }
    await page.click('#cboTonart .drop');
    await page.click(`#cboTonart_${c.key}`);
    await settled(page);
    const found = await strokes(page);
    // A sharp has two strokes 140 twips apart around its middle; a flat one stem, from 500
    // twips above its note to 200 below.
    const expected = [];
    for (let i = 0; i < c.count; ++i) {
      const x = (5700 + 330 * i) / 15;
      const anchor = y(signs[c.kind][c.clef][i]);
      if (c.kind === 'sharp') {
        expected.push({x: x - 70 / 15, y: anchor + 20 / 15}, {x: x + 70 / 15, y: anchor - 20 / 15});
      } else {
        expected.push({x, y: anchor - 150 / 15});
      }
    }
    assert.equal(found.length, expected.length, JSON.stringify(found));
    found.forEach((f, i) => {
      assert.ok(Math.abs(f.x - expected[i].x) <= 1.5 && Math.abs(f.y - expected[i].y) <= 1.5,
          `stroke ${i}: ${JSON.stringify(f)} expected ${JSON.stringify(expected[i])}`);
    });

    await page.click('#chkLjud');
    await page.click('#Command1');
    await settled(page);
    const s = await state(page);
    const x = (7000 + 330 * c.count) / 15;
    const scores = [];
    for (let p = -5; p <= 15; ++p) {
      scores.push([p, await headAt(page, x, y(p))]);
    }
    const best = scores.reduce((a, b) => (b[1] > a[1] ? b : a));
    assert.equal(best[0], s.currentNote, JSON.stringify(scores));
    assert.ok(best[1] > 0.9, JSON.stringify(best));
    await page.close();
  });
}
