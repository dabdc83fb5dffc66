// The browser page's figures, as rows of the README's speed table (bench/run.sh prints them
// after the desktop's):
//
//   node bench/web/bench.mjs [site folder] [desktop start-up ms] [desktop press-to-frame µs]
//                            [render_notes binary] [desktop onset-to-answer ms, < 48 / ≥ 48]
//
// Transfer size of the whole site with gzip (as a server that compresses sends it; sounds,
// fonts and pictures are compressed already), of the module alone and of the key sounds; load
// to the first complete frame in headless Chromium from a server on 127.0.0.1 (a process of its
// own, serving without compression), each load in a fresh browser context (nothing cached); and
// a press on the answer panel, from the moment the page receives it, to the end of the frame
// that shows the verdict (rendered on the main thread and handed to the compositor), right and
// wrong answers, with sound off. Headless Chromium begins its frames on a 60 Hz clock whatever
// its flags say, so a press waits for the next tick, 8 ms on average; the desktop's figures are
// taken on Xvfb, which has no refresh to wait for. The figure judged is therefore the page's
// handling of the press plus the frame's own work, without the wait for the tick between them;
// the whole time is printed beside it. A real screen adds that wait, up to one refresh
// interval (16.7 ms at 60 Hz), to the desktop and the browser alike. With render_notes, notes
// played into the microphone too (listen.mjs).
import {spawn} from 'node:child_process';
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';
import {createInterface} from 'node:readline';
import {gzipSync} from 'node:zlib';

import {launch, repo, site as defaultSite} from '../../web/testlib/browser.mjs';
import {keyPoint, state, wrongWhiteKey} from '../../web/testlib/window.mjs';
import {listenLatency} from './listen.mjs';

const site = process.argv[2] || defaultSite;
const desktopStart = process.argv[3] || '';
const desktopPress = process.argv[4] ? (Number(process.argv[4]) / 1000).toFixed(2) : '';
const loads = Number(process.env.MELVANDA_BENCH_LOADS || 15);
const presses = Number(process.env.MELVANDA_BENCH_PRESSES || 100);
const renderNotes = process.argv[5] || '';
const desktopHeard = process.argv[6] || '';

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}
const sizes = files(site).map((path) => {
  const bytes = readFileSync(path);
  return {path: relative(site, path), raw: bytes.length, gzip: gzipSync(bytes, {level: 9}).length};
});
const kb = (list, key = 'gzip') => (list.reduce((sum, f) => sum + f[key], 0) / 1024).toFixed(1);
const smaller = (list, kind = 'gzip') => list.map((f) => Math.min(f.raw, f[kind]));
const sent = (list) => (smaller(list).reduce((a, b) => a + b, 0) / 1024).toFixed(1);
const module = sizes.filter((f) => /^melvanda\.(js|wasm)$/.test(f.path));
const sounds = sizes.filter((f) => f.path.startsWith('sounds/'));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

const server = spawn(process.execPath, [join(repo, 'web', 'tools', 'serve.mjs'), site, '0'],
    {stdio: ['ignore', 'pipe', 'inherit']});
const url = await new Promise((resolve, reject) => {
  server.once('exit', () => reject(new Error('the server ended')));
  createInterface({input: server.stdout}).once('line', (line) => resolve(line.match(/http:\S+/)[0]));
});
const {browser, close} = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
const loadTimes = [];
const right = [];
const wrong = [];
let heard = null;
try {
  heard = renderNotes ? await listenLatency(url, renderNotes) : null;
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 790, height: 565});
    await page.goto(url);
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    loadTimes.push(await page.evaluate(
        () => performance.getEntriesByName('melvanda-first-frame')[0].startTime));
    if (i < loads - 1) {
      await context.close();
      continue;
    }
    // Presses: from the press event to the end of the frame that shows the verdict.
    await page.click('#chkLjud');
    await page.click('#Text1', {clickCount: 3});
    await page.keyboard.type('0');
    await page.click('#Command1');
    await page.evaluate(() => {
      window.pressed = 0;
      window.frames = [];
      // Asked for before the page handles the press, so it runs first in the next frame.
      window.addEventListener('pointerdown', () => {
        const t0 = performance.now();
        window.pressed = t0;
        requestAnimationFrame(() => {
          window.begun = performance.now() - t0;
        });
      }, true);
      const observer = new MutationObserver(() => {
        const t0 = window.pressed;
        const handled = performance.now() - t0;
        requestAnimationFrame(() => {
          setTimeout(() => window.frames.push([performance.now() - t0, window.begun, handled]), 0);
        });
      });
      for (const id of ['Label2', 'Label5']) {
        observer.observe(document.getElementById(id), {childList: true, characterData: true, subtree: true});
      }
    });
    for (let n = 0; n < presses; ++n) {
      const s = await state(page);
      const good = n % 2 === 0;
      const p = good ? await keyPoint(page, s.whiteKey, s.blackKey) : await keyPoint(page, wrongWhiteKey(s), null);
      await page.mouse.click(p.x, p.y);
      await page.waitForFunction((count) => window.frames.length === count, {}, n + 1);
      (good ? right : wrong).push(await page.evaluate(() => window.frames.at(-1)));
    }
    await context.close();
  }
} finally {
  await close();
  server.kill();
}

const ms = (v) => v.toFixed(1);
const ok = (value, goal) => (value < goal ? 'met' : 'MISSED');
const total = Number(sent(sizes));
const moduleKb = Number(sent(module));
const soundKb = Number(kb(sounds, 'raw'));
const loadMedian = median(loadTimes);
// [end of the frame's main-thread work, start of the frame, verdict shown in the page] per press,
// each from the press.
const done = (list) => list.map((t) => t[0]);
const handled = (list) => list.map((t) => t[2]);
// The handling plus the frame, without the wait for the frame clock's tick between them.
const own = (list) => list.map(([end, begun, shown]) => end - begun + shown);
const rightMedian = median(own(right));
const wrongMedian = median(own(wrong));
const load = (await import('node:os')).loadavg()[0].toFixed(1);
console.log(`| browser: the whole site sent with gzip, ${sizes.length} files (KB) | ${total} (${kb(sizes, 'raw')} raw) | goal < 600 | ${ok(total, 600)} |`);
console.log(`| browser: the module, wasm + JS, with gzip (KB) | ${moduleKb} | goal < 150 | ${ok(moduleKb, 150)} |`);
console.log(`| browser: the 50 key sounds, Opus (KB) | ${soundKb} | goal < 250 | ${ok(soundKb, 250)} |`);
console.log(`| browser: load to first complete frame, median of ${loads} (ms) | ${ms(loadMedian)} (fastest ${ms(Math.min(...loadTimes))}) | goal < 250${desktopStart ? `; desktop start-up ${desktopStart}` : ''} | ${ok(loadMedian, 250)} |`);
const press = (list, middle) => `median ${ms(middle)}, p90 ${ms(percentile(own(list), 0.9))} (shown in the page after ${ms(median(handled(list)))}); with the wait for the 60 Hz tick: median ${ms(median(done(list)))}`;
console.log(`| browser: right answer, press to frame with the next note (ms) | ${press(right, rightMedian)} | median < 4${desktopPress ? `; desktop ${desktopPress}` : ''} | ${ok(rightMedian, 4)} |`);
console.log(`| browser: wrong answer, press to frame with the new count (ms) | ${press(wrong, wrongMedian)} | median < 4 | ${ok(wrongMedian, 4)} |`);
if (heard) {
  const answered = (list) => list.filter(([, t]) => typeof t === 'number').map(([, t]) => t);
  const low = answered(heard.filter(([note]) => note < 48));
  const high = answered(heard.filter(([note]) => note >= 48));
  const captured = heard.filter(([, t]) => t !== undefined).length;
  const lowMedian = median(low);
  const highMedian = median(high);
  console.log(`| browser: microphone, onset in the captured signal to the frame with the verdict, median, MIDI < 48 / ≥ 48 (ms) | ${ms(lowMedian)} / ${ms(highMedian)} (${low.length + high.length} of the ${captured} of ${heard.length} notes found in the capture answered) | ≤ 100 / ≤ 60${desktopHeard ? `; desktop ${desktopHeard}` : ''} | ${lowMedian <= 100 && highMedian <= 60 ? 'met' : 'MISSED'} |`);
}
console.error(`(browser figures taken at a load average of ${load})`);
