// The key sounds as heard, through a WebAudio analyser tapped into what the page sends to the
// speakers: the clicked key's pitch, the first click sounding under the browser's autoplay rule,
// silence with "Ljud" off, and a recording beside the page taking a key's place.
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, test} from 'node:test';

import {settled, site, useSite} from '../testlib/browser.mjs';
import {pressKey} from '../testlib/window.mjs';

// Whatever any AudioNode sends to the destination also reaches one analyser per context; every
// started source is counted.
function tapAudio() {
  const connect = AudioNode.prototype.connect;
  window.heard = {started: 0, analyser: null};
  AudioNode.prototype.connect = function(destination, ...rest) {
    if (destination instanceof AudioDestinationNode) {
      if (!window.heard.analyser) {
        window.heard.analyser = this.context.createAnalyser();
        window.heard.analyser.fftSize = 4096;
      }
      connect.call(this, window.heard.analyser);
    }
    return connect.call(this, destination, ...rest);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(...args) {
    ++window.heard.started;
    return start.apply(this, args);
  };
}

// 85 ms of what is heard, taken `delay` ms after the next sound starts: its pitch (Hz, by the
// normalised autocorrelation) and its level; nothing heard within five seconds gives null (a
// press right after loading waits for its key to be decoded).
function listen(delay) {
  return new Promise((resolve) => {
    const before = window.heard.started;
    const began = performance.now();
    const poll = () => {
      if (window.heard.started === before) {
        if (performance.now() - began > 5000) {
          resolve(null);
          return;
        }
        setTimeout(poll, 5);
        return;
      }
      // The first press also wakes the audio context, which on a loaded machine can take longer
      // than `delay`: the sound is measured `delay` ms after the context runs.
      const context = window.heard.analyser.context;
      if (context.state !== 'running' && performance.now() - began < 5000) {
        setTimeout(poll, 5);
        return;
      }
      setTimeout(() => {
        const analyser = window.heard.analyser;
        const x = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(x);
        const rate = analyser.context.sampleRate;
        const n = x.length;
        const rms = Math.sqrt(x.reduce((s, v) => s + v * v, 0) / n);
        const nsdf = [];
        for (let lag = 0; lag < rate / 50; ++lag) {
          let r = 0;
          let m = 0;
          for (let i = 0; i + lag < n; ++i) {
            r += x[i] * x[i + lag];
            m += x[i] * x[i] + x[i + lag] * x[i + lag];
          }
          nsdf.push(m > 0 ? 2 * r / m : 0);
        }
        // The first peak after the first fall below zero that comes near the highest one.
        let lag = 1;
        while (lag < nsdf.length && nsdf[lag] > 0) ++lag;
        const highest = Math.max(...nsdf.slice(lag));
        while (lag < nsdf.length - 1 &&
               !(nsdf[lag] >= 0.9 * highest && nsdf[lag] >= nsdf[lag - 1] && nsdf[lag] >= nsdf[lag + 1])) {
          ++lag;
        }
        const [a, b, c] = [nsdf[lag - 1], nsdf[lag], nsdf[lag + 1]];
        const exact = lag + (a - c) / (2 * (a - 2 * b + c));
        resolve({pitch: rate / exact, rms});
      }, delay);
    };
    poll();
  });
}

// A quiet level: no sound, a little above rounding.
const level = (page, ms) => page.evaluate((ms) => new Promise((resolve) => {
  let loudest = 0;
  const began = performance.now();
  const tick = () => {
    const analyser = window.heard.analyser;
    if (analyser) {
      const x = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(x);
      loudest = Math.max(loudest, ...x.map(Math.abs));
    }
    if (performance.now() - began < ms) setTimeout(tick, 20);
    else resolve({loudest, started: window.heard.started});
  };
  tick();
}), ms);

const cents = (heard, wanted) => 1200 * Math.log2(heard / wanted);
const midiOfWhiteKey = (w) => 36 + [0, 2, 4, 5, 7, 9, 11][w % 7] + 12 * Math.floor(w / 7);
const frequency = (midi) => 440 * 2 ** ((midi - 69) / 12);

// A copy of the site with a recording beside the page: A1 (220 Hz on the piano) as a 330 Hz tone
// after 0.3 s of silence, which the shaping drops. No autoplay exemption: the first press must
// unlock the sound itself.
let folder;
const chromium = useSite({
  prepare: async () => {
    folder = mkdtempSync(join(tmpdir(), 'melvanda-site-'));
    cpSync(site, folder, {recursive: true});
    writeFileSync(join(folder, 'A1.wav'), toneWav(330, 44100, 0.3, 1.0));
    return folder;
  },
});
after(() => rmSync(folder, {recursive: true, force: true}));

// A 16-bit mono WAV file: `silence` seconds of nothing, then `seconds` of a sine tone.
function toneWav(hz, rate, silence, seconds) {
  const frames = Math.round((silence + seconds) * rate);
  const bytes = Buffer.alloc(44 + frames * 2);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + frames * 2, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(frames * 2, 40);
  const start = Math.round(silence * rate);
  for (let f = start; f < frames; ++f) {
    bytes.writeInt16LE(Math.round(12000 * Math.sin(2 * Math.PI * hz * (f - start) / rate)), 44 + 2 * f);
  }
  return bytes;
}

async function openTapped() {
  const page = await chromium.browser.newPage();
  await page.setViewport({width: 790, height: 565});
  await page.evaluateOnNewDocument(tapAudio);
  await page.goto(chromium.url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  return page;
}

// Presses a key outside an exercise and listens: the panel is a small sounding keyboard.
async function hear(page, whiteKey, blackKey) {
  const heard = page.evaluate(listen, 150);
  await pressKey(page, whiteKey, blackKey);
  const result = await heard;
  await settled(page);
  return result;
}

test('the first press sounds, and every key at its own pitch within 25 cents', async () => {
  const page = await openTapped();
  // 1-based white key, black key (the white key left of it) or null, and the MIDI key.
  const keys = [[15, null, midiOfWhiteKey(14)], [6, null, midiOfWhiteKey(5)],
    [18, 18, midiOfWhiteKey(17) + 1], [28, null, midiOfWhiteKey(27)], [2, 2, midiOfWhiteKey(1) + 1]];
  for (const [white, black, midi] of keys) {
    const heard = await hear(page, white, black);
    assert.ok(heard, `key ${white}/${black} made no sound`);
    assert.ok(heard.rms > 0.01, `key ${white}/${black} too quiet: ${heard.rms}`);
    const off = cents(heard.pitch, frequency(midi));
    assert.ok(Math.abs(off) < 25, `key ${white}/${black}: ${heard.pitch.toFixed(1)} Hz is ${off.toFixed(1)} cents off`);
  }
  await page.close();
});

test('no sound with "Ljud" off', async () => {
  const page = await openTapped();
  await page.click('#chkLjud');
  const before = await level(page, 50);
  await pressKey(page, 15, null);
  await pressKey(page, 18, 18);
  const after = await level(page, 400);
  assert.equal(after.started, before.started);
  assert.ok(after.loudest < 1e-4, `heard ${after.loudest}`);
  await page.close();
});

test('a recording beside the page takes the key\'s place, its silence dropped', async () => {
  const page = await openTapped();
  const heard = await hear(page, 13, null);  // A1
  assert.ok(heard && heard.rms > 0.01, JSON.stringify(heard));
  assert.ok(Math.abs(cents(heard.pitch, 330)) < 25, `${heard.pitch} Hz`);
  await page.close();
});
