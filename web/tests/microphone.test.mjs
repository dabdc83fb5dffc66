// "Lyssna i mikrofonen" in the browser, with Chromium's fake microphone playing a file rendered
// when the test runs: every key of the panel, 36..85, one after the other on the test SoundFont's
// piano. With a note count of 1 each key before the one on the staff answers wrong, and that one
// ends the exercise, whichever note was drawn. Then the ways the microphone can fail.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, test} from 'node:test';

import {openSite, settled, site, useSite} from '../testlib/browser.mjs';
import {renderNotes} from '../testlib/notes.mjs';
import {state, typeInto} from '../testlib/window.mjs';

const work = mkdtempSync(join(tmpdir(), 'melvanda-microphone-'));
const wav = join(work, 'keys.wav');
after(() => rmSync(work, {recursive: true, force: true}));

const chromium = useSite({
  flags: ['--autoplay-policy=no-user-gesture-required', '--use-fake-ui-for-media-stream',
    '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${wav}%noloop`],
  prepare: async () => {
    renderNotes(wav, Array.from({length: 50}, (_, i) => 36 + i));
    return site;
  },
});

// The MIDI note of the answer key the exercise reads out: white keys from C two octaves below
// middle C (1-based), a black key by the white key to its left.
function midiOf({whiteKey, blackKey}) {
  const white = (blackKey ?? whiteKey) - 1;
  return 36 + 12 * Math.floor(white / 7) + [0, 2, 4, 5, 7, 9, 11][white % 7] + (blackKey ? 1 : 0);
}

async function toggleListening(page) {
  await page.evaluate(() => {
    const menu = document.getElementById('mnuListen').closest('.menu');
    menu.querySelector(':scope > button').dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));
  });
  await page.click('#mnuListen');
}

const checked = (page) => page.$eval('#mnuListen', (e) => e.getAttribute('aria-checked'));

test('every key played into the microphone answers once; the note on the staff ends it', async () => {
  const page = await openSite(chromium.browser, chromium.url);
  await typeInto(page, '#Text1', '1');
  await page.click('#Command1');
  await settled(page);
  const expected = midiOf(await state(page));
  await page.evaluate(() => {
    window.wrongCounts = [];
    const label = document.getElementById('Label5');
    new MutationObserver(() => window.wrongCounts.push(label.textContent))
        .observe(label, {childList: true, characterData: true, subtree: true});
  });
  await toggleListening(page);
  assert.equal(await checked(page), 'true');
  // The fake device's name, once the browser has allowed it.
  await page.waitForFunction(() => /^Lyssnar i mikrofonen: (?!mikrofonen$)./
      .test(document.getElementById('Picture2').title));
  await page.waitForFunction(() => document.getElementById('messageBox').open, {timeout: 60000});
  const box = await page.$eval('#messageBox', (d) => [d.querySelector('.title').textContent,
    d.querySelector('.text').textContent]);
  const wrong = expected - 36;
  assert.equal(box[0], 'Resultat:');
  assert.match(box[1], new RegExp(`^Antal fel = ${wrong}\\n`));
  const counts = await page.evaluate(() => window.wrongCounts);
  assert.deepEqual(counts.filter((c, i) => c !== counts[i - 1]),
      Array.from({length: wrong}, (_, i) => String(i + 1)));
  await page.click('#messageBox button');
  await settled(page);
  // Unticked, the tracks are stopped and the panel no longer says it listens.
  await page.evaluate(() => {
    const real = MediaStreamTrack.prototype.stop;
    window.stopped = 0;
    MediaStreamTrack.prototype.stop = function() {
      ++window.stopped;
      return real.call(this);
    };
  });
  await toggleListening(page);
  await settled(page);
  assert.equal(await checked(page), 'false');
  assert.equal(await page.evaluate(() => window.stopped), 1);
  assert.equal(await page.$eval('#Picture2', (e) => e.title), '');
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  await page.close();
});

// Each way of failing: what the page finds, and the one box it gives.
const failures = [
  ['refused', () => {
    navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('', 'NotAllowedError'));
  }, 'Mikrofonen kan inte användas: webbläsaren fick inte tillåtelse att använda den.'],
  ['no microphone', () => {
    navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('', 'NotFoundError'));
  }, 'Mikrofonen kan inte användas: ingen mikrofon hittades.'],
  ['no audio worklet', () => {
    delete window.AudioWorkletNode;
  }, 'Mikrofonen kan inte användas: webbläsaren kan inte ta emot ljud från mikrofonen på den här sidan.'],
  ['unplugged', () => {
    const real = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
    navigator.mediaDevices.getUserMedia = async (constraints) => {
      const stream = await real(constraints);
      setTimeout(() => stream.getAudioTracks()[0].dispatchEvent(new Event('ended')), 300);
      return stream;
    };
  }, 'Mikrofonen slutade ge ljud. Kontrollera att den är ansluten och välj Lyssna i mikrofonen igen.'],
];

test('a microphone that cannot be used gives one box and unticks the item', async () => {
  for (const [why, breakIt, text] of failures) {
    const page = await openSite(chromium.browser, chromium.url);
    await page.evaluate(breakIt);
    await toggleListening(page);
    await page.waitForFunction(() => document.getElementById('messageBox').open);
    assert.deepEqual(await page.$eval('#messageBox', (d) => [d.querySelector('.title').textContent,
      d.querySelector('.text').textContent]), ['Lyssna i mikrofonen', text], why);
    await page.click('#messageBox button');
    await settled(page);
    assert.equal(await checked(page), 'false', why);
    assert.equal(await page.$eval('#Picture2', (e) => e.title), '', why);
    await new Promise((done) => setTimeout(done, 300));
    assert.equal(await page.evaluate(() => document.getElementById('messageBox').open), false, why);
    await page.close();
  }
});
