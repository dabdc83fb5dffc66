// The kept answers in the browser: two answers survive a reload and come out of "Exportera
// resultat…" as a download; "Radera statistik…" asks, and after Ja the export is only its header.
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

// The rows of the CSV the export downloads, without the header.
async function exported(page, folder) {
  rmSync(join(folder, 'melvanda-resultat.csv'), {force: true});
  await menu(page, 'mnuExportera');
  for (let i = 0; i < 100 && !readdirSync(folder).includes('melvanda-resultat.csv'); ++i) {
    await new Promise((done) => setTimeout(done, 50));
  }
  const lines = readFileSync(join(folder, 'melvanda-resultat.csv'), 'utf8').split('\r\n');
  assert.match(lines[0], /^tid,klav och omfång,/);
  return lines.slice(1).filter((line) => line !== '');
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
  await page.waitForFunction(() => new Promise((done) => {
    indexedDB.open('melvanda').onsuccess = (e) => {
      e.target.result.transaction('lines').objectStore('lines').count().onsuccess = (c) =>
        done(c.target.result === 2);
    };
  }));
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');

  const rows = await exported(page, folder);
  assert.equal(rows.length, 2);
  assert.deepEqual(rows.map((row) => row.split(',').at(-3)), ['nej', 'ja']);
  assert.ok(rows.every((row) => row.endsWith(',mus')), rows.join('\n'));

  await menu(page, 'mnuRadera');
  await page.waitForFunction(() => document.getElementById('askBox').open);
  assert.equal(await page.$eval('#askBox .text', (p) => p.textContent),
      'Radera all statistik? Det går inte att ångra.');
  await page.click('#askBox button[value="ja"]');
  await settled(page);
  assert.deepEqual(await exported(page, folder), []);
  assert.deepEqual(page.errors.filter((e) => !/404/.test(e)), []);
  rmSync(folder, {recursive: true});
});
