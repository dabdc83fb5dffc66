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
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {launch} from '../../web/testlib/browser.mjs';

export async function listenLatency(url, renderNotes) {
  const work = mkdtempSync(join(tmpdir(), 'melvanda-listen-bench-'));
  const wav = join(work, 'notes.wav');
  // Every key once; 29 steps (coprime with 50) apart, so each note lands far from the last.
  const keys = Array.from({length: 50}, (_, i) => 36 + (i * 29) % 50);
  const onsets = execFileSync(renderNotes, [wav, '0', '100', ...keys.map(String)],
      {env: {...process.env, SECONDS: '0.4'}, encoding: 'utf8'})
      .trim().split('\n').map((line) => line.split(' ').map(Number));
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
      const menu = document.getElementById('mnuLyssna').closest('.menu');
      menu.querySelector(':scope > button').dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));
    });
    await page.click('#mnuLyssna');
    await new Promise((done) => setTimeout(done, onsets.at(-1)[0] + 2500));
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
      // The file's first sound is its first note's: that ties the file's times to the capture's.
      const shift = x.findIndex((v) => Math.abs(v) > 1e-3) / rate * 1000 - onsets[0][0];
      const found = onsets.map(([ms, note]) => {
        const from = Math.max(0, Math.round((ms + shift - 30) * rate / 1000));
        const to = Math.min(total, from + Math.round(0.23 * rate));
        let peak = 0;
        for (let i = from; i < to; ++i) peak = Math.max(peak, Math.abs(x[i]));
        let at = from;
        while (at < to && Math.abs(x[at]) < peak / 8) ++at;
        return [note, timeOf(at)];
      });
      return {found, verdicts: window.verdicts};
    }, onsets);
    // Each note's verdict is the first frame after its onset and before the next note's.
    const latencies = found.map(([note, onset], i) => {
      const next = i + 1 < found.length ? found[i + 1][1] : Infinity;
      const verdict = verdicts.find((t) => t > onset && t < next);
      return [note, verdict === undefined ? null : verdict - onset];
    });
    return latencies;
  } finally {
    await close();
    rmSync(work, {recursive: true, force: true});
  }
}
