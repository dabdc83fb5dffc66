// The browser's microphone latency, for bench.mjs: Chromium's fake microphone plays piano notes
// rendered by render_notes (the test SoundFont, every key 36..85 once, in an order that jumps
// about), the page listens with sound off and a note count of 0, and each note is timed from its
// onset in the captured signal to the end of the frame that shows its verdict (the right or the
// wrong count changing).
//
// The onset is found in the samples as the page receives them: the first sample within 18 dB of
// the note's loudest in its first 200 ms. Its time is that of the block's arrival at the page
// less the frames that follow it in the block; what the browser's capture takes before the audio
// worklet sees the sound (the device's and the fake device's buffering) is not in the figure.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {launch} from '../../web/testlib/browser.mjs';
import {renderNotes} from '../../web/testlib/notes.mjs';

export async function listenLatency(url, renderNotesBinary) {
  const work = mkdtempSync(join(tmpdir(), 'melvanda-listen-bench-'));
  const wav = join(work, 'notes.wav');
  // Every key once; 29 steps (coprime with 50) apart, so each note lands far from the last.
  const keys = Array.from({length: 50}, (_, i) => 36 + (i * 29) % 50);
  const onsets = renderNotes(wav, keys, {seconds: 0.4, binary: renderNotesBinary});
  const {browser, close} = await launch(['--autoplay-policy=no-user-gesture-required',
    '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    `--use-file-for-fake-audio-capture=${wav}%noloop`]);
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    await page.click('#chkLjud');
    await page.click('#Text1', {clickCount: 3});
    await page.keyboard.type('0');
    await page.click('#Command1');
    await page.evaluate(() => {
      window.blocks = [];
      window.verdicts = [];
      window.melvanda.microphone.onBlock =
          (samples, t, rate) => window.blocks.push([t, rate, samples.slice()]);
      const observer = new MutationObserver(() => requestAnimationFrame(
          () => setTimeout(() => window.verdicts.push(performance.now()), 0)));
      for (const id of ['Label2', 'Label5']) {
        observer.observe(document.getElementById(id), {childList: true, characterData: true, subtree: true});
      }
      const menu = document.getElementById('mnuListen').closest('.menu');
      menu.querySelector(':scope > button').dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));
    });
    await page.click('#mnuListen');
    // Until the page has received the last note and a second after it (later than the file's
    // time on a loaded machine), and its verdict has had time to show.
    await page.waitForFunction((ms) => window.blocks.reduce((n, [, rate, block]) =>
      n + block.length / rate * 1000, 0) > ms, {timeout: onsets.at(-1)[0] + 30000, polling: 100},
    onsets.at(-1)[0] + 1000);
    await new Promise((done) => setTimeout(done, 500));
    const {found, verdicts} = await page.evaluate((onsets) => {
      const total = window.blocks.reduce((n, [, , block]) => n + block.length, 0);
      const x = new Float32Array(total);
      const ends = [];
      let n = 0;
      for (const [t, rate, block] of window.blocks) {
        x.set(block, n);
        n += block.length;
        ends.push([n, t, rate]);
      }
      const rate = ends[0][2];
      const timeOf = (i) => {
        const [end, t] = ends.find(([e]) => e > i);
        return t - (end - 1 - i) / rate * 1000;
      };
      // The first sound is the first note's. Each later note is looked for where the file puts
      // it after the one before, as found: a loaded machine's capture can lose a little.
      const first = x.findIndex((v) => Math.abs(v) > 1e-3);
      if (first < rate / 10) {
        return {found: null};
      }
      const frame = Math.round(rate / 500);  // 2 ms
      const env = new Float32Array(Math.ceil(total / frame));
      for (let i = 0; i < total; ++i) {
        env[Math.floor(i / frame)] = Math.max(env[Math.floor(i / frame)], Math.abs(x[i]));
      }
      // A rise: a 2 ms peak above four times the loudest 2 ms of the 10 to 20 ms before it.
      const rises = (j) => env[j] > 1e-3 && env[j] > 4 * Math.max(...env.subarray(j - 10, j - 5));
      let last = first / rate * 1000;
      const found = onsets.map(([ms, note], k) => {
        const expected = k === 0 ? last : last + ms - onsets[k - 1][0];
        // From well after the note before (a capture that lost frames brings this one early).
        let j = Math.max(10, Math.round((k === 0 ? expected - 150 : Math.max(last + 100, expected - 500)) / 2));
        const end = Math.min(env.length, Math.round((expected + 500) / 2));
        while (j < end && !rises(j)) ++j;
        last = expected;
        if (j === end) {
          return [note, null];
        }
        // Within that rise, the first sample within 18 dB of the note's loudest in 200 ms.
        const from = (j - 1) * frame;
        const to = Math.min(total, from + Math.round(0.2 * rate));
        let peak = 0;
        for (let i = from; i < to; ++i) peak = Math.max(peak, Math.abs(x[i]));
        let at = from;
        while (at < to && Math.abs(x[at]) < peak / 8) ++at;
        last = at / rate * 1000;
        return [note, timeOf(at)];
      });
      return {found, verdicts: window.verdicts};
    }, onsets);
    if (!found) {
      throw new Error('the page began to listen after the first note had begun');
    }
    // Each note's verdict is the first frame after its onset and before the next note's. A note
    // not found in the capture has no figure (undefined); one not answered, null.
    return found.map(([note, onset], i) => {
      if (onset === null) {
        return [note, undefined];
      }
      const next = found.slice(i + 1).find(([, t]) => t !== null);
      const verdict = verdicts.find((t) => t > onset && (!next || t < next[1]));
      return [note, verdict === undefined ? null : verdict - onset];
    });
  } finally {
    await close();
    rmSync(work, {recursive: true, force: true});
  }
}
