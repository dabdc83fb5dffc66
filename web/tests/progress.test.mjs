// The kept answers in the browser: two answers survive a reload and come out of "Exportera
// resultat…" as a download; "Radera statistik…" asks, and after Ja the export is only its header.
// Earlier versions' records of one line are read beside the page's own batches, after the first
// frame: an answer given and an export chosen meanwhile get every answer, each once; then the
// small records are merged into a few, every line kept.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {openSite, settled, useSite} from '../testlib/browser.mjs';
import {answerRight, answerWrong, typeInto} from '../testlib/window.mjs';

const chromium = useSite();

async function menu(page, id) {
  await page.click('#mnuArkiv > button');
  await page.click(`#${id}`);
}

// The rows of the CSV the export downloads, without the header; `chosen` once the export was.
async function exported(page, folder, chosen = false) {
  if (!chosen) {
    rmSync(join(folder, 'melvanda-resultat.csv'), {force: true});
    await menu(page, 'mnuExportResults');
  }
  for (let i = 0; i < 100 && !readdirSync(folder).includes('melvanda-resultat.csv'); ++i) {
    await new Promise((done) => setTimeout(done, 50));
  }
  const lines = readFileSync(join(folder, 'melvanda-resultat.csv'), 'utf8').split('\r\n');
  assert.match(lines[0], /^\uFEFFtid;klav och omfång;/);
  return lines.slice(1).filter((line) => line !== '');
}

// Waits until the page's storage holds `count` lines, whatever records hold them.
function keptLines(page, count) {
  return page.waitForFunction((count) => new Promise((done) => {
    indexedDB.open('melvanda').onsuccess = (e) => {
      e.target.result.transaction('lines').objectStore('lines').getAll().onsuccess = (r) =>
        done(r.target.result.join('\n').split('\n').filter(Boolean).length === count);
    };
  }), {}, count);
}

test('answers survive a reload, the export downloads them, Radera clears them', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'melvanda-export-'));
  const page = await openSite(chromium.browser, chromium.url);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  await page.click('#chkLjud');
  await typeInto(page, '#Text1', '3');
  await page.click('#Command1');
  await settled(page);
  await answerWrong(page);
  await settled(page);
  await answerRight(page);
  await settled(page);
  // Both lines are in the page's storage before it goes.
  await keptLines(page, 2);
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');

  const rows = await exported(page, folder);
  assert.equal(rows.length, 2);
  // rätt, svarstid, svarssätt, then the three columns of a stack, empty for a single note.
  assert.deepEqual(rows.map((row) => row.split(';').at(-6)), ['nej', 'ja']);
  assert.ok(rows.every((row) => row.endsWith(';mus;enstaka toner;;')), rows.join('\n'));

  await menu(page, 'mnuClearStatistics');
  await page.waitForFunction(() => document.getElementById('askBox').open);
  assert.equal(await page.$eval('#askBox .text', (p) => p.textContent),
      'Radera all statistik? Det går inte att ångra.');
  await page.click('#askBox button[value="ja"]');
  await settled(page);
  assert.deepEqual(await exported(page, folder), []);
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  rmSync(folder, {recursive: true});
});

test('a history in one-line records loads after the first frame; what comes meanwhile waits', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'melvanda-export-'));
  const page = await openSite(chromium.browser, chromium.url);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  const line = (second) => `A1;${Date.UTC(2026, 0, 5, 15, 0, second)};900;2;0;6;0;0;69;19;1;0;`;
  await page.evaluate((single, batch) => new Promise((done) => {
    indexedDB.open('melvanda').onsuccess = (e) => {
      const transaction = e.target.result.transaction('lines', 'readwrite');
      single.forEach((l) => transaction.objectStore('lines').add(l));
      transaction.objectStore('lines').add(batch);
      transaction.oncomplete = done;
    };
  }), [...Array(70).keys()].map(line), `${line(70)}\n${line(71)}\n`);
  // Another page of the site holds the storage, so the history cannot load until it lets go.
  const holder = await chromium.browser.newPage();
  await holder.goto(chromium.url + 'holder');
  await holder.evaluate(() => new Promise((held) => {
    indexedDB.open('melvanda').onsuccess = (e) => {
      const store = e.target.result.transaction('lines', 'readwrite').objectStore('lines');
      window.hold = true;
      const spin = () => {
        if (window.hold) {
          store.count().onsuccess = spin;
        }
      };
      spin();
      held();
    };
  }));
  await page.bringToFront();
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.click('#chkLjud');
  await typeInto(page, '#Text1', '3');
  await page.click('#Command1');
  await settled(page);
  await answerRight(page);
  await settled(page);
  await menu(page, 'mnuExportResults');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.history), undefined);
  assert.deepEqual(readdirSync(folder), []);
  await holder.evaluate(() => (window.hold = false));

  const rows = (await exported(page, folder, true)).map((row) => row.split(';')[0]);
  assert.equal(rows.length, 73, rows.join('\n'));
  assert.equal(new Set(rows).size, 73);
  await page.waitForFunction(() => new Promise((done) => {
    indexedDB.open('melvanda').onsuccess = (e) => {
      e.target.result.transaction('lines').objectStore('lines').count().onsuccess = (c) =>
        done(c.target.result <= 2);
    };
  }));
  await keptLines(page, 73);
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  await holder.close();
  rmSync(folder, {recursive: true});
});

// A page of the site ready to practise: no sound, an exercise of `notes` notes begun.
async function practising(page, notes = 10) {
  await page.click('#chkLjud');
  await typeInto(page, '#Text1', String(notes));
  await page.click('#Command1');
  await settled(page);
}

async function cleared(page) {
  await menu(page, 'mnuClearStatistics');
  await page.waitForFunction(() => document.getElementById('askBox').open);
  await page.click('#askBox button[value="ja"]');
  await settled(page);
}

test('an answer given right before the page is reloaded or closed is kept', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'melvanda-export-'));
  let page = await openSite(chromium.browser, chromium.url);
  await cleared(page);
  for (let i = 0; i < 3; ++i) {
    await practising(page);
    await answerRight(page);
    await settled(page);
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  }
  await practising(page);
  await answerRight(page);
  await settled(page);
  await page.close({runBeforeUnload: true});
  page = await openSite(chromium.browser, chromium.url);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  assert.equal((await exported(page, folder)).length, 4);
  await keptLines(page, 4);
  assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), []);
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  rmSync(folder, {recursive: true});
});

test('answers the storage refuses wait in memory and are written once it takes them', async () => {
  // A storage of its own, whose quota nothing else has asked for yet.
  const context = await chromium.browser.createBrowserContext();
  const page = await openSite(context, chromium.url);
  const keeping = () => page.evaluate(async () => (await import('./js/progress.js')).keepingState());
  const cdp = await page.createCDPSession();
  const origin = new URL(chromium.url).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
  await practising(page);
  await answerRight(page);
  await settled(page);
  await answerRight(page);
  await settled(page);
  for (let i = 0; i < 100 && (await keeping()).keeping !== 'memory'; ++i) {
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.deepEqual(await keeping(), {keeping: 'memory', waiting: 2, lost: 0});
  // The window says so once, after the next answer.
  await answerRight(page);
  await page.waitForFunction(() => document.querySelector('#messageBox').open);
  assert.match(await page.$eval('#messageBox .text', (e) => e.textContent), /finns kvar i minnet/);
  await page.click('#messageBox button');
  await settled(page);
  await answerRight(page);
  await settled(page);
  assert.equal(await page.evaluate(() => document.querySelector('#messageBox').open), false);
  await cdp.send('Storage.overrideQuotaForOrigin', {origin});
  await keptLines(page, 4);
  assert.deepEqual(await keeping(), {keeping: 'kept', waiting: 0, lost: 0});
  assert.equal(page.errors.filter((e) => /could not be written/.test(e)).length, 1);
  await context.close();
});
