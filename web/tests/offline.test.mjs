// After one visit the site works without its server: the service worker has cached the page,
// the module, the fonts, the clef pictures and the key sounds. The web app manifest makes it
// installable.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {launch, serve, settled, site} from '../testlib/browser.mjs';
import {answerRight, state} from '../testlib/window.mjs';

test('a reload with the server gone still plays', async () => {
  const {server, url} = await serve(site);
  const chromium = await launch();
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({width: 790, height: 565});
    await page.goto(url);
    await page.waitForFunction(async () => {
      await navigator.serviceWorker.ready;
      return navigator.serviceWorker.controller !== null;
    });
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.name, 'MELVANDA');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));

    server.closeAllConnections();
    await new Promise((done) => server.close(done));
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    const offline = await page.evaluate(async () => ({
      sound: (await fetch('sounds/C2.opus')).ok,
      recording: (await fetch('C2.wav')).status,
      fonts: document.fonts.check('bold 24px "Liberation Sans"'),
      // The treble clef's top, above the staff lines: blue pixels of the clef picture.
      clef: (() => {
        const d = document.getElementById('staff').getContext('2d').getImageData(290, 25, 60, 35).data;
        let blue = 0;
        for (let i = 0; i < d.length; i += 4) blue += d[i] < 80 && d[i + 1] < 80 && d[i + 2] > 200 ? 1 : 0;
        return blue > 20;
      })(),
    }));
    assert.deepEqual(offline, {sound: true, recording: 404, fonts: true, clef: true});

    await page.click('#chkLjud');
    await page.click('#Command1');
    await settled(page);
    await answerRight(page);
    await settled(page);
    assert.equal((await state(page)).right, 1);
  } finally {
    await chromium.close();
    server.close();
  }
});
