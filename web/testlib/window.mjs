// What the tests know of MELVANDA's window, taken from its fixed layout and geometry rather than
// from the page's code: where each key of the answer panel lies, and how to read the page's state.

// Black keys by the white key to their left within an octave: [left, right] edges.
const blackKeyEdges = {0: [0.7, 1.2], 1: [1.8, 2.3], 3: [3.7, 4.2], 4: [4.75, 5.25], 5: [5.8, 6.3]};

// The panel's user units for each display mode: the top and bottom edges' y (x is 0 to 29.1).
const panelScale = {0: [1, -0.5], 1: [1.5, -0.01], 2: [1.5, -0.01]};

export async function state(page) {
  return page.evaluate(() => window.melvanda.state());
}

export async function text(page, id) {
  return page.$eval('#' + id, (e) => (e.value !== undefined && e.tagName === 'INPUT' ? e.value : e.textContent));
}

// Where the answer panel's drawing area is on the page.
export async function panelBox(page) {
  return page.$eval('#Picture2 canvas', (c) => {
    const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
}

// The page point (CSS pixels of the viewport) of panel units (x, y) in a display mode.
export function pointIn(box, x, y, mode = 2) {
  const [top, bottom] = panelScale[mode];
  return {x: box.left + x / 29.1 * box.width, y: box.top + (top - y) / (top - bottom) * box.height};
}

export async function panelPoint(page, x, y, mode = 2) {
  return pointIn(await panelBox(page), x, y, mode);
}

// The middle of a key, given as the answer's 1-based white key and black key (null for none).
export function keyUnits(whiteKey, blackKey) {
  if (blackKey) {
    const w = blackKey - 1;
    const octave = Math.floor(w / 7) * 7;
    const [left, right] = blackKeyEdges[w % 7];
    return {x: octave + (left + Math.min(right, 29.1 - octave)) / 2, y: 0.7};
  }
  return {x: whiteKey - 0.5, y: 0.2};
}

export async function keyPoint(page, whiteKey, blackKey, mode = 2) {
  const {x, y} = keyUnits(whiteKey, blackKey);
  return panelPoint(page, x, y, mode);
}

// A white key that is not the answer and not under a black key's answer either.
export function wrongWhiteKey(s) {
  const answer = s.blackKey ? s.blackKey : s.whiteKey;
  return answer > 10 ? answer - 5 : answer + 5;
}

export async function pressKey(page, whiteKey, blackKey, mode = 2) {
  const p = await keyPoint(page, whiteKey, blackKey, mode);
  await page.mouse.click(p.x, p.y);
}

// The answer to the note on the staff, pressed with the mouse.
export async function answerRight(page, mode = 2) {
  const s = await state(page);
  await pressKey(page, s.whiteKey, s.blackKey, mode);
}

export async function answerWrong(page, mode = 2) {
  const s = await state(page);
  await pressKey(page, wrongWhiteKey(s), null, mode);
}

// Sets a control's text as a user does: select all, type.
export async function typeInto(page, selector, value) {
  await page.click(selector, {clickCount: 3});
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(value);
}
