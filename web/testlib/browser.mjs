// Debian's Chromium, headless, driven through puppeteer-core, with the site served on 127.0.0.1.
// Nothing here downloads a browser.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before} from 'node:test';
import puppeteer from 'puppeteer-core';

import {serve} from '../tools/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');
export const site = process.env.MELVANDA_SITE || join(repo, 'build', 'site');
export const chromium = process.env.MELVANDA_CHROMIUM || '/usr/bin/chromium';

// Starts the browser; `flags` are added to the usual ones. Close it with close().
export async function launch(flags = []) {
  const profile = mkdtempSync(join(tmpdir(), 'melvanda-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-dev-shm-usage', '--mute-audio', ...flags,
    ],
  });
  const close = async () => {
    await browser.close().catch(() => {});
    rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

export {serve};

// For a test file: serves the site (or the folder `prepare` returns; it may make one) and
// starts the browser with `flags` before the file's tests, and ends both after them. The
// returned object's `url` and `browser` are set once the tests run.
export function useSite({flags = [], prepare = async () => site} = {}) {
  const fixture = {url: null, browser: null};
  let server;
  let chromium;
  before(async () => {
    ({server, url: fixture.url} = await serve(await prepare()));
    chromium = await launch(flags);
    fixture.browser = chromium.browser;
  });
  after(async () => {
    await chromium.close();
    server.close();
  });
  return fixture;
}

// A page of the site at the given viewport, loaded until its first frame is complete, in a
// browser whose language is Swedish (the decimal comma of the result's time).
export async function openSite(browser, url, {width = 790, height = 565, dpr = 1, query = ''} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: dpr});
  await (await page.createCDPSession()).send('Emulation.setLocaleOverride', {locale: 'sv-SE'});
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(message.text());
    }
  });
  page.errors = errors;
  await page.goto(url + query, {waitUntil: 'load'});
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  return page;
}

// Waits until the page has run every action it was given (sounds and boxes included).
export async function settled(page) {
  await page.waitForFunction(() => window.melvanda.idle());
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
}
