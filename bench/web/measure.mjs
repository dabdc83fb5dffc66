// What the page's benchmarks measure, shared by bench.mjs (the README's browser rows) and
// compare.mjs (two builds of the site in turns): a site served on 127.0.0.1, its files' sizes,
// a load to the first complete frame, and a press on the answer panel to the end of the frame
// that shows its verdict.
import {spawn} from 'node:child_process';
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';
import {createInterface} from 'node:readline';
import {gzipSync} from 'node:zlib';

import {repo} from '../../web/testlib/browser.mjs';
import {keyPoint, state, wrongWhiteKey} from '../../web/testlib/window.mjs';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
export const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

// Every file of the site with its size raw and with gzip at level 9.
export function sizesOf(site) {
  return files(site).map((path) => {
    const bytes = readFileSync(path);
    return {path: relative(site, path), raw: bytes.length, gzip: gzipSync(bytes, {level: 9}).length};
  });
}

// The site served by a process of its own, without compression: its URL and how to stop it.
export async function serve(site) {
  const server = spawn(process.execPath, [join(repo, 'web', 'tools', 'serve.mjs'), site, '0'],
      {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve, reject) => {
    server.once('exit', () => reject(new Error('the server ended')));
    createInterface({input: server.stdout}).once('line', (line) => resolve(line.match(/http:\S+/)[0]));
  });
  return {url, stop: () => server.kill()};
}

// A page of `url` in a fresh browser context (nothing cached), loaded until its first complete
// frame; with the time of that frame from the navigation (ms).
export async function loadFresh(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 790, height: 565});
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  const firstFrame = await page.evaluate(
      () => performance.getEntriesByName('melvanda-first-frame')[0].startTime);
  return {page, context, firstFrame};
}

// Starts an exercise that never ends by itself, sound off, and watches the count boxes: each
// press is then timed from the press event to the end of the frame that shows its verdict.
export async function startTimedExercise(page) {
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
}

// A right (`good`) or wrong press on the answer panel: [end of the frame's main-thread work,
// start of the frame, verdict shown in the page], each in ms from the press.
export async function timedPress(page, good) {
  const s = await state(page);
  const count = await page.evaluate(() => window.frames.length);
  const p = good ? await keyPoint(page, s.whiteKey, s.blackKey) : await keyPoint(page, wrongWhiteKey(s), null);
  await page.mouse.click(p.x, p.y);
  await page.waitForFunction((n) => window.frames.length === n, {}, count + 1);
  return page.evaluate(() => window.frames.at(-1));
}

// The handling plus the frame, without the wait for the frame clock's tick between them.
export const ownPart = (list) => list.map(([end, begun, shown]) => end - begun + shown);
