// The browser page's figures, as rows of the README's speed table (bench/run.sh prints them
// after the desktop's):
//
//   node bench/web/bench.mjs [site folder] [desktop start-up ms] [desktop press-to-frame µs,
//                            answers kept] [the same, none kept] [render_notes binary]
//                            [desktop onset-to-answer ms, < 48 / ≥ 48]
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
// interval (16.7 ms at 60 Hz), to the desktop and the browser alike. The presses alternate, ten
// at a time, between answers kept (as the page always keeps them) and none kept, so that both
// rows come from the same run.
//
// With MELVANDA_BENCH_HISTORY naming a file of kept lines (progress_bench --lines), also: the
// browser's storage per answer (navigator.storage.estimate()'s IndexedDB figure, in the
// browser's own profile on disk) with one record per line, as earlier versions kept them, and
// with the page's own records; and the loads with that history kept: to the first frame, and to
// the moment the statistics have every answer.
//
// With render_notes, notes played into the microphone too (listen.mjs).
import {existsSync, readFileSync} from 'node:fs';

import {launch, site as defaultSite} from '../../web/testlib/browser.mjs';
import {listenLatency} from './listen.mjs';
import {loadFresh, median, ownPart, percentile, serve, sizesOf, startTimedExercise, timedPress} from './measure.mjs';

const site = process.argv[2] || defaultSite;
const desktopStart = process.argv[3] || '';
// The desktop's right answers, answers kept and none kept (µs).
const desktopPress = process.argv[4] ? (Number(process.argv[4]) / 1000).toFixed(2) : '';
const desktopPressNone = process.argv[5] ? (Number(process.argv[5]) / 1000).toFixed(2) : '';
const loads = Number(process.env.MELVANDA_BENCH_LOADS || 15);
const presses = Number(process.env.MELVANDA_BENCH_PRESSES || 200);
const historyFile = process.env.MELVANDA_BENCH_HISTORY || '';
const history = historyFile && existsSync(historyFile) ?
  readFileSync(historyFile, 'utf8').split('\n').filter((line) => line !== '') : [];
const renderNotes = process.argv[6] || '';
const desktopHeard = process.argv[7] || '';

const sizes = sizesOf(site);
const kb = (list, key = 'gzip') => (list.reduce((sum, f) => sum + f[key], 0) / 1024).toFixed(1);
const smaller = (list, kind = 'gzip') => list.map((f) => Math.min(f.raw, f[kind]));
const sent = (list) => (smaller(list).reduce((a, b) => a + b, 0) / 1024).toFixed(1);
const module = sizes.filter((f) => /^melvanda\.(js|wasm)$/.test(f.path));
const sounds = sizes.filter((f) => f.path.startsWith('sounds/'));

// The page's IndexedDB usage as the browser counts it (bytes).
const usage = (page) => page.evaluate(async () => {
  const estimate = await navigator.storage.estimate();
  return estimate.usageDetails ? estimate.usageDetails.indexedDB || 0 : estimate.usage;
});

// Replaces the page's kept lines with `lines`: one record per line, as earlier versions kept
// them, or records of `chunk` lines, as the page merges them.
const seed = (page, lines, chunk) => page.evaluate((lines, chunk) => new Promise((done, fail) => {
  indexedDB.open('melvanda').onsuccess = (event) => {
    const database = event.target.result;
    const transaction = database.transaction('lines', 'readwrite');
    const store = transaction.objectStore('lines');
    store.clear();
    for (let at = 0; at < lines.length; at += chunk) {
      store.add(chunk === 1 ? lines[at] : lines.slice(at, at + chunk).map((l) => l + '\n').join(''));
    }
    transaction.oncomplete = () => {
      database.close();
      done();
    };
    transaction.onerror = () => fail(transaction.error);
  };
}), lines, chunk);

const recordCount = (page) => page.evaluate(() => new Promise((done) => {
  indexedDB.open('melvanda').onsuccess = (event) => {
    const database = event.target.result;
    database.transaction('lines').objectStore('lines').count().onsuccess = (c) => {
      database.close();
      done(c.target.result);
    };
  };
}));

// A load of the page with its history kept: [first frame, every answer handed to the program]
// in ms from the navigation. A page that reads the history before its first frame has it then.
async function historyLoad(page) {
  // A page in the background has no frames.
  await page.bringToFront();
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.waitForFunction(() => document.documentElement.dataset.history === 'loaded' ||
      !('keepAnswers' in window.melvanda), {timeout: 120000});
  return page.evaluate(() => {
    const first = performance.getEntriesByName('melvanda-first-frame')[0].startTime;
    const all = performance.getEntriesByName('melvanda-history')[0];
    return [first, all ? all.startTime : first];
  });
}

// Storage per answer with one record per line and with the page's own records (merged ones of
// some 750 lines), and the loads with the history kept: the first after one-line records (an
// upgrade, which merges them), then with the records the page merged, each reload beside one
// of a page with none kept, in an origin of its own (localhost rather than 127.0.0.1), in turns,
// so that both see the same load of the machine. The page's own records are measured in that
// second origin, so that neither figure counts what the other deleted.
async function historyFigures() {
  const open = async (at) => {
    const page = await browser.newPage();
    await page.setViewport({width: 790, height: 565});
    await page.goto(at);
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    return page;
  };
  const kept = await open(url);
  const oldEmpty = await usage(kept);
  await seed(kept, history, 1);
  const perLine = (await usage(kept) - oldEmpty) / history.length;
  const upgrade = await historyLoad(kept);
  // The page merges small records after its load (one that reads them before its first frame,
  // as earlier ones did, never does): wait until it has.
  const merges = await kept.evaluate(() => 'keepAnswers' in window.melvanda);
  for (let i = 0; merges && i < 600 && await recordCount(kept) >= history.length; ++i) {
    await new Promise((done) => setTimeout(done, 100));
  }
  const merged = await recordCount(kept);
  const none = [];
  const own = [];
  const empty = await open(url.replace('127.0.0.1', 'localhost'));
  for (let i = 0; i < Math.max(3, Math.min(loads, 7)); ++i) {
    none.push(await historyLoad(empty));
    own.push(await historyLoad(kept));
  }
  await kept.close();
  const emptyUsage = await usage(empty);
  await seed(empty, history, 750);
  const perAnswer = (await usage(empty) - emptyUsage) / history.length;
  await empty.close();
  return {perLine, perAnswer, merged, upgrade, none, own};
}

const server = await serve(site);
const url = server.url;
const {browser, close} = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
const loadTimes = [];
// Per press kind, with answers kept and with none kept.
const right = {kept: [], none: []};
const wrong = {kept: [], none: []};
let storage = null;
let heard = null;
try {
  heard = renderNotes ? await listenLatency(url, renderNotes) : null;
  for (let i = 0; i < loads; ++i) {
    const {page, context, firstFrame} = await loadFresh(browser, url);
    loadTimes.push(firstFrame);
    if (i < loads - 1) {
      await context.close();
      continue;
    }
    // Presses: from the press event to the end of the frame that shows the verdict.
    await startTimedExercise(page);
    const canStop = await page.evaluate(() => typeof window.melvanda.keepAnswers === 'function');
    for (let n = 0; n < presses; ++n) {
      const keeping = !canStop || Math.floor(n / 10) % 2 === 0;
      if (canStop && n % 10 === 0) {
        await page.evaluate((on) => window.melvanda.keepAnswers(on), keeping);
      }
      const good = n % 2 === 0;
      (good ? right : wrong)[keeping ? 'kept' : 'none'].push(await timedPress(page, good));
    }
    await context.close();
  }
  if (history.length) {
    storage = await historyFigures();
  }
} finally {
  await close();
  server.stop();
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
const own = ownPart;
const load = (await import('node:os')).loadavg()[0].toFixed(1);
console.log(`| browser: the whole site sent with gzip, ${sizes.length} files (KB) | ${total} (${kb(sizes, 'raw')} raw) | goal < 600 | ${ok(total, 600)} |`);
console.log(`| browser: the module, wasm + JS, with gzip (KB) | ${moduleKb} | goal < 150 | ${ok(moduleKb, 150)} |`);
console.log(`| browser: the 50 key sounds, Opus (KB) | ${soundKb} | goal < 250 | ${ok(soundKb, 250)} |`);
console.log(`| browser: load to first complete frame, median of ${loads} (ms) | ${ms(loadMedian)} (fastest ${ms(Math.min(...loadTimes))}) | goal < 250${desktopStart ? `; desktop start-up ${desktopStart}` : ''} | ${ok(loadMedian, 250)} |`);
const press = (list) => `median ${ms(median(own(list)))}, p90 ${ms(percentile(own(list), 0.9))} (shown in the page after ${ms(median(handled(list)))}); with the wait for the 60 Hz tick: median ${ms(median(done(list)))}`;
const desktop = (figure) => (figure ? `; desktop ${figure}` : '');
for (const [kind, list, what] of [['kept', right.kept, 'answers kept'], ['none', right.none, 'none kept']]) {
  if (list.length) {
    const middle = median(own(list));
    console.log(`| browser: right answer, press to frame with the next note, ${what} (ms) | ${press(list)} | median < 4${desktop(kind === 'kept' ? desktopPress : desktopPressNone)} | ${ok(middle, 4)} |`);
  }
}
for (const [list, what] of [[wrong.kept, 'answers kept'], [wrong.none, 'none kept']]) {
  if (list.length) {
    const middle = median(own(list));
    console.log(`| browser: wrong answer, press to frame with the new count, ${what} (ms) | ${press(list)} | median < 4 | ${ok(middle, 4)} |`);
  }
}
if (storage) {
  const count = history.length.toLocaleString('en');
  const firstFrames = storage.own.map((t) => t[0]);
  const ready = storage.own.map((t) => t[1]);
  const noneFirst = median(storage.none.map((t) => t[0]));
  console.log(`| browser: reload to first complete frame with ${count} answers kept, median of ${storage.own.length} (ms) | ${ms(median(firstFrames))}; statistics ready after ${ms(median(ready))} | as with none kept: ${ms(noneFirst)}, + 10 % | ${ok(median(firstFrames), noneFirst * 1.1)} |`);
  console.log(`| browser: the same, first load after one record per answer (ms) | ${ms(storage.upgrade[0])}; statistics ready after ${ms(storage.upgrade[1])} (${storage.merged} records after merging) | | |`);
  console.log(`| browser: kept answer in the browser's storage (bytes per answer) | ${storage.perAnswer.toFixed(0)} (one record per answer: ${storage.perLine.toFixed(0)}) | | |`);
}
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
