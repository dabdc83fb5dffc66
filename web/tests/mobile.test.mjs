// Phones and tablets as their browsers open the page (a mobile viewport with touch): the whole
// window on every screen and after turning it, the touch layout's keys for fingers, and whole
// exercises answered by touch in landscape and in the portrait fallback.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {settled, useSite} from '../testlib/browser.mjs';
import {keyUnits, pointIn, state} from '../testlib/window.mjs';

const chromium = useSite({flags: ['--autoplay-policy=no-user-gesture-required']});

async function openMobile(width, height, dpr) {
  const page = await chromium.browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true});
  await page.goto(chromium.url, {waitUntil: 'load'});
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  return page;
}

// What is on the screen: the layout, whether the page scrolls, and every control shown whose box
// leaves the screen (the staff's canvas is larger than the staff: the client area clips it); the
// answer panel's drawing area.
const screen = (page) => page.evaluate(() => {
  const root = document.documentElement;
  const shown = [...document.querySelectorAll('#frmMain [id], #cmdSettings, #turnHint')]
      .filter((e) => e.id !== 'staff' && e.getClientRects().length > 0 && !e.closest('[hidden], .popup'));
  const outside = shown.filter((e) => {
    const r = e.getBoundingClientRect();
    return r.left < -3 || r.top < -0.5 || r.right > innerWidth + 3 || r.bottom > innerHeight + 0.5;
  }).map((e) => e.id);
  const r = document.querySelector('#Picture2 canvas').getBoundingClientRect();
  return {layout: root.dataset.layout, scrolls: root.scrollWidth > root.clientWidth, outside,
    hint: document.getElementById('turnHint').hidden ? '' : document.getElementById('turnHint').textContent,
    panel: {left: r.left, top: r.top, width: r.width, height: r.height}};
});

// The six screens of phones and tablets; the touch layout's panel spans the treble's large range,
// white keys 12 to 29 with their neighbours: panel units 10 to 29.1.
const Screens = [
  [390, 844, 3, 'portrait'], [360, 640, 2, 'portrait'], [640, 360, 2, 'touch'],
  [768, 1024, 2, 'portrait'], [844, 390, 3, 'touch'], [1024, 768, 2, 'touch'],
];
const Turn = 'Vrid skärmen för större tangenter';

test('on every phone and tablet screen the whole window is shown, with keys for fingers in landscape', async () => {
  for (const [width, height, dpr, layout] of Screens) {
    const page = await openMobile(width, height, dpr);
    const s = await screen(page);
    assert.deepEqual([s.layout, s.scrolls, s.outside, s.hint],
        [layout, false, [], layout === 'portrait' ? Turn : ''], `${width} x ${height}`);
    if (layout === 'touch') {
      assert.ok(s.panel.width / 19.1 >= (width === 844 ? 44 : 33), `${width}: key ${s.panel.width / 19.1}`);
    }
    await page.close();
  }
});

test('turning the phone changes the layout and keeps the whole window on the screen', async () => {
  const page = await openMobile(390, 844, 3);
  for (const [width, height, layout] of [[844, 390, 'touch'], [390, 844, 'portrait']]) {
    await page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await page.waitForFunction((l) => document.documentElement.dataset.layout === l, {}, layout);
    const s = await screen(page);
    assert.deepEqual([s.scrolls, s.outside], [false, []], `${width} x ${height}`);
  }
  await page.close();
});

// Taps a key on a panel that shows panel units `left` to 29.1.
async function tapKey(page, panel, left, whiteKey, blackKey, settle = true) {
  const perUnit = panel.width / (29.1 - left);
  const p = pointIn({...panel, left: panel.left - left * perUnit, width: 29.1 * perUnit},
      keyUnits(whiteKey, blackKey).x, keyUnits(whiteKey, blackKey).y);
  await page.touchscreen.tap(p.x, p.y);
  if (settle) {
    await settled(page);
  }
}

for (const [width, height, dpr, left] of [[844, 390, 3, 10], [390, 844, 2, 0]]) {
  test(`a whole exercise answered by touch at ${width} x ${height}`, async () => {
    const page = await openMobile(width, height, dpr);
    if (left) {
      await page.tap('#cmdSettings');
    }
    await page.tap('#chkLjud');
    await page.tap('#cboTonart .drop');
    await page.tap('#cboTonart_13');
    await page.tap('#Text1');
    await page.$eval('#Text1', (e) => e.select());
    await page.keyboard.type('3');
    if (left) {
      await page.tap('#cmdSettings');
    }
    await page.tap('#Command1');
    await settled(page);
    const {panel} = await screen(page);
    // A neighbour of the answer first: a wrong answer; then the three right ones.
    const first = await state(page);
    await tapKey(page, panel, left, first.whiteKey + (first.whiteKey > 12 ? -1 : 1), null);
    assert.equal((await state(page)).wrong, 1);
    for (let note = 0; note < 3; ++note) {
      const s = await state(page);
      await tapKey(page, panel, left, s.whiteKey, s.blackKey, note < 2);
    }
    await page.waitForFunction(() => document.querySelector('dialog').open);
    assert.match(await page.$eval('dialog .text', (e) => e.textContent), /^Antal fel = 1\nTid =/);
    assert.deepEqual(await page.$$eval('#Label2, #Label5', (l) => l.map((e) => e.textContent)), ['3', '1']);
    await page.close();
  });
}
