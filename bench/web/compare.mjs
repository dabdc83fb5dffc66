// Two builds of the site, measured in turns in one browser so that both see the same load of
// the machine: the module's size, load to the first complete frame, and a press on the answer
// panel to the frame with its verdict (see measure.mjs). Prints rows for the README's table:
//
//   node bench/web/compare.mjs <site before> <site after> [loads, default 20] [presses, 200]
import {launch} from '../../web/testlib/browser.mjs';
import {loadFresh, median, ownPart, percentile, serve, sizesOf, startTimedExercise, timedPress} from './measure.mjs';

const [before, after] = process.argv.slice(2, 4);
if (!before || !after) {
  console.error('usage: node bench/web/compare.mjs <site before> <site after> [loads] [presses]');
  process.exit(2);
}
const loads = Number(process.argv[4] || 20);
const presses = Number(process.argv[5] || 200);
const sites = [before, after];

const moduleSize = (site) => {
  const files = sizesOf(site).filter((f) => /^melvanda\.(js|wasm)$/.test(f.path));
  const sum = (key, name) => files.filter((f) => !name || f.path.endsWith(name))
      .reduce((total, f) => total + f[key], 0);
  return {wasm: sum('raw', '.wasm'), wasmGzip: sum('gzip', '.wasm'), js: sum('raw', '.js'),
    raw: sum('raw'), gzip: sum('gzip')};
};

const servers = await Promise.all(sites.map(serve));
const {browser, close} = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
const firstFrames = [[], []];
const right = [[], []];
const wrong = [[], []];
try {
  for (let i = 0; i < loads; ++i) {
    // Each round in the other order, so that neither build always comes first.
    for (const which of i % 2 ? [1, 0] : [0, 1]) {
      const {context, firstFrame} = await loadFresh(browser, servers[which].url);
      firstFrames[which].push(firstFrame);
      await context.close();
    }
  }
  const pages = [];
  for (const server of servers) {
    const {page} = await loadFresh(browser, server.url);
    await startTimedExercise(page);
    pages.push(page);
  }
  for (let n = 0; n < presses; ++n) {
    const which = Math.floor(n / 10) % 2;
    if (n % 10 === 0) {
      // A page in the background has no frames.
      await pages[which].bringToFront();
    }
    const good = n % 2 === 0;
    (good ? right : wrong)[which].push(await timedPress(pages[which], good));
  }
} finally {
  await close();
  servers.forEach((server) => server.stop());
}

const kb = (bytes) => (bytes / 1024).toFixed(1);
const ms = (v) => v.toFixed(1);
const sizes = sites.map(moduleSize);
const row = (figure, show) => console.log(`| ${figure} | ${show(1)} | ${show(0)} |`);
console.log('| figure | after | before |');
console.log('|---|---|---|');
row('browser: the module, wasm raw / gzip, and its JavaScript raw (KB)',
    (w) => `${kb(sizes[w].wasm)} / ${kb(sizes[w].wasmGzip)}, ${kb(sizes[w].js)}`);
row('browser: the module, wasm + JS, raw / gzip (KB)', (w) => `${kb(sizes[w].raw)} / ${kb(sizes[w].gzip)}`);
row(`browser: load to first complete frame, median of ${loads} in turns (ms)`,
    (w) => `${ms(median(firstFrames[w]))} (p90 ${ms(percentile(firstFrames[w], 0.9))})`);
const press = (list) => `median ${ms(median(ownPart(list)))}, p90 ${ms(percentile(ownPart(list), 0.9))}`;
row('browser: right answer, press to frame with the next note (ms)', (w) => press(right[w]));
row('browser: wrong answer, press to frame with the new count (ms)', (w) => press(wrong[w]));
console.error(`(taken at a load average of ${(await import('node:os')).loadavg()[0].toFixed(1)})`);
