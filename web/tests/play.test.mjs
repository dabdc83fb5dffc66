// Whole exercises played with real presses on the answer panel in all three display modes, as a
// pupil plays them: wrong and right answers, the counters, the feedback and the lamp, the result
// box; presses that arrive while a sound plays; touch, pen and any mouse button on a scaled-down
// window; the key list's pick against typing; a refused note count; "Avsluta".
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openSite, settled, useSite} from '../testlib/browser.mjs';
import {answerRight, answerWrong, keyPoint, keyUnits, panelBox, panelPoint, pointIn, state, text,
  typeInto} from '../testlib/window.mjs';

const chromium = useSite({flags: ['--autoplay-policy=no-user-gesture-required']});

const feedback = (page) => page.evaluate(() => {
  const label = document.getElementById('lblFelRätt');
  const style = getComputedStyle(label);
  return {
    caption: label.textContent, background: style.backgroundColor, size: style.fontSize,
    lamp: getComputedStyle(document.getElementById('Picture1')).backgroundColor,
    right: document.getElementById('Label2').textContent,
    wrong: document.getElementById('Label5').textContent,
  };
});
const red = 'rgb(255, 0, 0)';
const green = 'rgb(0, 255, 0)';
const white = 'rgb(255, 255, 255)';

async function dialogText(page) {
  await page.waitForFunction(() => document.querySelector('dialog').open);
  return page.$eval('dialog', (d) => ({
    title: d.querySelector('.title').textContent,
    text: d.querySelector('.text').textContent,
  }));
}

async function closeDialog(page) {
  await page.click('dialog button');
  await settled(page);
}

// Sound off keeps the exercise quick; the sound's own tests are in sound.test.mjs. Random
// accidentals (key 13) bring every black key, some of them in the names-only mode, where they
// are not shown; D major (key 2) brings two, and never a note spelt as its neighbour (E sharp,
// C flat), whose answer may follow the same answer spelt otherwise.
async function newExercise(page, notes, mode = 2, key = 13) {
  await page.click('#chkLjud');
  if (mode !== 2) {
    await page.click(`#optVisa_${mode}`);
  }
  await page.click('#cboTonart .drop');
  await page.click(`#cboTonart_${key}`);
  await typeInto(page, '#Text1', String(notes));
  await page.click('#Command1');
  await settled(page);
}

for (const mode of [0, 1, 2]) {
  test(`display mode ${mode}: a whole exercise with wrong and right answers`, async () => {
    const page = await openSite(chromium.browser, chromium.url);
    await newExercise(page, 3, mode, 2);
    assert.deepEqual(await feedback(page),
        {caption: '', background: white, size: '24px', lamp: white, right: '0', wrong: '0'});
    const first = await state(page);
    assert.equal(first.running, 1);
    assert.equal(first.noteCount, 3);

    await answerWrong(page, mode);
    await settled(page);
    assert.deepEqual(await feedback(page),
        {caption: 'FEL', background: red, size: '24px', lamp: red, right: '0', wrong: '1'});
    assert.equal((await state(page)).currentNote, first.currentNote, 'the note stays');

    await answerRight(page, mode);
    await settled(page);
    assert.deepEqual(await feedback(page),
        {caption: 'RÄTT', background: green, size: '24px', lamp: green, right: '1', wrong: '1'});
    assert.notEqual((await state(page)).currentNote, first.currentNote, 'the next note');

    await answerRight(page, mode);
    await settled(page);
    await answerRight(page, mode);
    const box = await dialogText(page);
    assert.equal(box.title, 'Resultat:');
    assert.match(box.text, /^Antal fel = 1\nTid =\d+,\d\d sekunder$/);
    assert.deepEqual(await feedback(page), {caption: 'Övningen klar', background: white,
      size: '16px', lamp: green, right: '3', wrong: '1'});
    await closeDialog(page);

    // After the end a press only sounds.
    await answerWrong(page, mode);
    await settled(page);
    const end = await state(page);
    assert.deepEqual([end.running, end.right, end.wrong], [0, 3, 1]);
    assert.equal((await feedback(page)).caption, 'Övningen klar');
    assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
    await page.close();
  });
}

test('presses during a sound wait their turn and are judged against the note then shown', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await typeInto(page, '#Text1', '5');
  await page.click('#Command1');
  await settled(page);
  // A right answer: its sound starts once the next note is on the staff. Then, while it plays,
  // a right press for the new note and a wrong one. The three presses and the reading of the
  // state between them run in one task of the page, so that the sound (half a second) cannot end
  // among them however loaded the machine is: pointer events as a mouse gives them.
  const box = await panelBox(page);
  const points = {};
  for (let key = 1; key <= 29; ++key) {
    points['w' + key] = pointIn(box, keyUnits(key, null).x, keyUnits(key, null).y);
    if (key <= 28 && [0, 1, 3, 4, 5].includes((key - 1) % 7)) {
      points['b' + key] = pointIn(box, keyUnits(null, key).x, keyUnits(null, key).y);
    }
  }
  const {next, waiting} = await page.evaluate((points) => {
    const canvas = document.querySelector('#Picture2 canvas');
    const press = (p) => canvas.dispatchEvent(new PointerEvent('pointerdown',
        {clientX: p.x, clientY: p.y, pointerType: 'mouse', bubbles: true, cancelable: true}));
    const keyOf = (s) => (s.blackKey ? points['b' + s.blackKey] : points['w' + s.whiteKey]);
    press(keyOf(window.melvanda.state()));
    const next = window.melvanda.state();
    press(keyOf(next));
    // The wrong press is judged against the note that follows, not yet drawn: the lowest C,
    // far below the treble staff's notes, is wrong for any of them.
    press(points.w1);
    return {next, waiting: window.melvanda.state()};
  }, points);
  assert.equal(next.right, 1);
  assert.deepEqual([waiting.right, waiting.wrong, waiting.currentNote], [1, 0, next.currentNote],
      'nothing judged before the sound has ended');
  await settled(page);
  const done = await state(page);
  assert.deepEqual([done.right, done.wrong], [2, 1]);
  assert.deepEqual(await feedback(page),
      {caption: 'FEL', background: red, size: '24px', lamp: red, right: '2', wrong: '1'});

  // A wrong key is heard before it is counted; a press on the start button meanwhile restarts
  // only after that, so the count it leaves is the new exercise's 0, not 1.
  await answerWrong(page);
  await page.click('#Command1');
  const meanwhile = await page.evaluate(() => ({busy: !window.melvanda.idle(), ...window.melvanda.state()}));
  if (meanwhile.busy) {
    assert.equal(meanwhile.wrong, 1, 'the wrong key is still sounding');
  }
  await settled(page);
  assert.equal((await state(page)).wrong, 0);
  assert.deepEqual(await feedback(page),
      {caption: '', background: white, size: '24px', lamp: white, right: '0', wrong: '0'});
  await page.close();
});

test('a press within a pixel of a key\'s edges is that key, outside it the neighbour', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await newExercise(page, 0);
  const unitsPerPixel = 29.1 / 777;
  const margin = 0.75 * unitsPerPixel;
  for (let n = 0; n < 12; ++n) {
    const s = await state(page);
    // The key's extent in panel units, and a height inside it.
    let left;
    let right;
    let y;
    if (s.blackKey) {
      const w = s.blackKey - 1;
      const octave = Math.floor(w / 7) * 7;
      const edges = {0: [0.7, 1.2], 1: [1.8, 2.3], 3: [3.7, 4.2], 4: [4.75, 5.25], 5: [5.8, 6.3]}[w % 7];
      [left, right] = [octave + edges[0], Math.min(29.1, octave + edges[1])];
      y = n % 2 ? 0.4 + 2 * 1.51 / 241 : 0.98;
    } else {
      [left, right] = [s.whiteKey - 1, s.whiteKey];
      y = n % 2 ? 0.02 : 0.38;
    }
    const outside = n % 2 ? right + margin : left - margin;
    const inside = n % 2 ? right - margin : left + margin;
    if (outside > 0 && outside < 29.1) {
      const p = await panelPoint(page, outside, y);
      await page.mouse.click(p.x, p.y);
      await settled(page);
      assert.equal((await state(page)).wrong, s.wrong + 1, `outside ${JSON.stringify(s)}`);
    }
    const p = await panelPoint(page, inside, y);
    await page.mouse.click(p.x, p.y);
    await settled(page);
    assert.equal((await state(page)).right, s.right + 1, `inside ${JSON.stringify(s)}`);
  }
  await page.close();
});

test('touch, pen and the right mouse button answer, also on a scaled-down window', async () => {
  const page = await chromium.browser.newPage();
  await page.setViewport({width: 640, height: 460, deviceScaleFactor: 2, hasTouch: true});
  await page.goto(chromium.url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.tap('#chkLjud');
  await page.tap('#Command1');
  await settled(page);
  let s = await state(page);
  let p = await keyPoint(page, s.whiteKey, s.blackKey);
  await page.touchscreen.tap(p.x, p.y);
  await settled(page);
  assert.equal((await state(page)).right, 1, 'touch');

  s = await state(page);
  p = await keyPoint(page, s.whiteKey, s.blackKey);
  const cdp = await page.createCDPSession();
  for (const type of ['mousePressed', 'mouseReleased']) {
    await cdp.send('Input.dispatchMouseEvent',
        {type, x: p.x, y: p.y, button: 'left', clickCount: 1, pointerType: 'pen'});
  }
  await settled(page);
  assert.equal((await state(page)).right, 2, 'pen');

  s = await state(page);
  p = await keyPoint(page, s.whiteKey, s.blackKey);
  await page.mouse.click(p.x, p.y, {button: 'right'});
  await settled(page);
  assert.equal((await state(page)).right, 3, 'right button');
  await page.close();
});

// The staff's key signature: the number of vertical strokes in the signature's columns. Its
// signs stand at most 22 pixels apart; a sign beside the note (a natural on an F in G major)
// stands some 55 pixels past the signature's last, and is not counted.
const signatureStrokes = (page) => page.evaluate(() => {
  const canvas = document.getElementById('staff');
  const data = canvas.getContext('2d').getImageData(360, 0, 140, 220).data;
  let strokes = 0;
  let inStroke = false;
  let last = -1;
  for (let x = 0; x < 140; ++x) {
    let run = 0;
    let longest = 0;
    for (let y = 0; y < 220; ++y) {
      const i = (y * 140 + x) * 4;
      const blue = data[i + 2] > 200 && data[i] < 120 && data[i + 1] < 120;
      run = blue ? run + 1 : 0;
      longest = Math.max(longest, run);
    }
    const stroke = longest > 30;
    if (stroke && !inStroke) {
      if (last >= 0 && x - last > 30) {
        break;
      }
      ++strokes;
      last = x;
    }
    inStroke = stroke;
  }
  return strokes;
});

test('the key list: a pick changes the key at once; typed text is kept and read later', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await page.click('#chkLjud');
  await page.click('#Command1');
  await settled(page);
  assert.equal((await state(page)).running, 1);

  // Typing raises nothing: the exercise goes on, the staff keeps its signature.
  await typeInto(page, '#cboTonartText', 'G-dur');
  await page.keyboard.press('Tab');
  await settled(page);
  assert.equal((await state(page)).running, 1);
  assert.equal(await signatureStrokes(page), 0);
  assert.equal(await text(page, 'cboTonartText'), 'G-dur');
  // The next note reads the typed key: one sharp, two strokes.
  await answerRight(page);
  await settled(page);
  assert.equal(await signatureStrokes(page), 2);
  assert.equal(await text(page, 'cboTonartText'), 'G-dur');

  // A pick from the list stops the exercise and shows the new signature without a note.
  await page.click('#cboTonart .drop');
  await page.click('#cboTonart_2');
  await settled(page);
  assert.equal(await text(page, 'cboTonartText'), 'D-dur  H-moll  (2 #)');
  assert.equal((await state(page)).running, 0);
  assert.deepEqual([await text(page, 'Label2'), await text(page, 'Label5')], ['', '']);
  assert.equal(await signatureStrokes(page), 4);

  // The arrow keys in the field pick too: down to the next entry, three sharps.
  await page.focus('#cboTonartText');
  await page.keyboard.press('ArrowDown');
  await settled(page);
  assert.equal(await text(page, 'cboTonartText'), 'A-dur  F#-moll  (3 #)');
  assert.equal(await signatureStrokes(page), 6);
  await page.close();
});

test('a note count that cannot be used is refused and the user edits it', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await typeInto(page, '#Text1', '40000');
  await page.click('#Command1');
  const box = await dialogText(page);
  assert.deepEqual(box, {title: 'MELVANDA',
    text: 'Antalet noter "40000" går inte att använda. Skriv ett tal mellan -32768 och 32767.'});
  await closeDialog(page);
  assert.equal((await state(page)).running, 0);
  assert.deepEqual(await page.evaluate(() => {
    const field = document.getElementById('Text1');
    return [document.activeElement.id, field.selectionStart, field.selectionEnd];
  }), ['Text1', 0, 5]);
  // "12abc" reads as 12.
  await typeInto(page, '#Text1', '12abc');
  await page.click('#Command1');
  await settled(page);
  assert.deepEqual([(await state(page)).running, (await state(page)).noteCount], [1, 12]);
  await page.close();
});

test('"Avsluta" during an exercise ends the program without a result', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await page.click('#Command1');
  await settled(page);
  await page.click('#mnuArkiv > button');
  await page.click('#mnuAvsluta');
  assert.equal(await page.evaluate(() => document.body.children.length), 0);
  await page.close();
});
