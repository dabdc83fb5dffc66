// The pupil's kept answers in the browser: each answer and finished exercise is one short line
// the program writes (src/progress/serial.h), kept in IndexedDB and handed back to the program
// after the first frame of the next start. The statistics window, the export's download.
// Nothing leaves the machine.

import {M, program} from './bridge.js';
import {invalidate, setStatisticsScale} from './paint.js';

const DatabaseName = 'melvanda';
const Lines = 'lines';
// A record per answer costs the browser several times the line itself, so a record is a text
// of lines, each ended by a line break: the lines of up to a second, and, once enough small
// records have gathered, merged into records of about this many characters (some 750 lines).
// Earlier versions kept one line per record, without the break; such records are read alike.
// A line has no line break of its own: the only typed text in it comes from a one-line field.
const RecordChars = 32768;
const SmallRecordsToMerge = 64;
const FlushMs = 1000;
// Characters handed to the program at a time, so that the page answers between slices.
const SliceChars = 4 * RecordChars;

let database = null;
// Whether lines may be written: once the read of the history has begun, so that no line of this
// visit is read back as history (IndexedDB runs a write after a read begun before it).
let writable = false;
// Whether the history has been handed to the program (or there is none to be had).
let loaded = false;
// Lines the program kept and that are not written yet: written at most once a second.
const pending = [];
let flushTimer = 0;
// Commands that need the whole history, held while it loads.
const held = [];
let loadedHistory = null;

function opened() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DatabaseName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(Lines, {autoIncrement: true});
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function done(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = transaction.onabort = () => reject(transaction.error);
  });
}

function result(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// A record's text with each line ended; an unknown value gives nothing.
const textOf = (record) =>
  (typeof record !== 'string' || record === '' ? '' : record.endsWith('\n') ? record : record + '\n');
const isSmall = (record) => textOf(record).length < RecordChars / 2;

function flush() {
  clearTimeout(flushTimer);
  flushTimer = 0;
  if (!writable || !pending.length) {
    return;
  }
  const transaction = database.transaction(Lines, 'readwrite');
  transaction.objectStore(Lines).add(pending.splice(0).map((line) => line + '\n').join(''));
  done(transaction).catch((error) => console.error('MELVANDA: answers were not kept:', error));
}

// A page closed or killed loses at most the last second's answers; one hidden writes them now.
addEventListener('pagehide', flush);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') {
    flush();
  }
});

// Merges the small records into records of about RecordChars characters, in one transaction, so
// that nothing is lost or doubled when the page is closed meanwhile.
async function merge() {
  const transaction = database.transaction(Lines, 'readwrite');
  const store = transaction.objectStore(Lines);
  const [keys, records] = await Promise.all([result(store.getAllKeys()), result(store.getAll())]);
  let text = '';
  // Runs of neighbouring small records, each deleted as one key range.
  const runs = [];
  let run = null;
  let small = 0;
  records.forEach((record, i) => {
    if (isSmall(record)) {
      ++small;
      text += textOf(record);
      if (!run) {
        runs.push(run = [keys[i], keys[i]]);
      }
      run[1] = keys[i];
    } else {
      run = null;
    }
  });
  if (small < 2) {
    return;
  }
  for (const [first, last] of runs) {
    store.delete(IDBKeyRange.bound(first, last));
  }
  for (let at = 0; at < text.length;) {
    const end = text.indexOf('\n', Math.min(text.length - 1, at + RecordChars - 1)) + 1;
    store.add(text.slice(at, end));
    at = end;
  }
  await done(transaction);
}

const nextTask = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(0);
});

// Hands the lines of `text` to the program in one call; returns how many it left out.
function handOver(text) {
  const capacity = 3 * text.length;
  const at = program.malloc(capacity || 1);
  const {written} = new TextEncoder().encodeInto(text, M.HEAPU8.subarray(at, at + capacity));
  const left = program.loadLines(at, written);
  program.free(at);
  return left;
}

async function load() {
  try {
    database = await opened();
  } catch (error) {
    // A private window of some browsers: the answers last this visit only.
    console.warn('MELVANDA: answers are kept for this visit only:', error && error.message);
    pending.length = 0;
    return;
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(() => {});
  }
  const read = result(database.transaction(Lines).objectStore(Lines).getAll());
  writable = true;
  const records = await read;
  let left = 0;
  for (let first = 0; first < records.length;) {
    if (first > 0) {
      await nextTask();
    }
    let slice = '';
    for (; first < records.length && slice.length < SliceChars; ++first) {
      slice += textOf(records[first]);
    }
    left += handOver(slice);
  }
  if (left > 0) {
    console.warn(`MELVANDA: ${left} kept lines were not understood and left out`);
  }
  flush();
  if (records.filter(isSmall).length >= SmallRecordsToMerge) {
    merge().catch((error) => console.error('MELVANDA: the kept answers were not merged:', error));
  }
}

// Reads the answers of earlier visits and hands them to the program, after the page's first
// frame, while the pupil may already answer; resolves once it has.
export function loadKept() {
  loadedHistory ??= load().catch((error) => {
    console.error('MELVANDA: the kept answers could not be read:', error);
  }).then(() => {
    loaded = true;
    for (const run of held.splice(0)) {
      run();
    }
    document.body.classList.remove('waiting');
  });
  return loadedHistory;
}

// Runs `run` now, or once the history has been handed to the program: the menu entries that
// show, export, clear or weigh the whole history may not act on a part of it.

export function withHistory(run) {
  if (loaded) {
    run();
  } else {
    held.push(run);
    document.body.classList.add('waiting');
  }
}

export function keepRecord(line) {
  if (loaded && !database) {
    return;
  }
  pending.push(line);
  if (!flushTimer) {
    flushTimer = setTimeout(flush, FlushMs);
  }
}

export function clearRecords() {
  pending.length = 0;
  if (database) {
    const transaction = database.transaction(Lines, 'readwrite');
    transaction.objectStore(Lines).clear();
    done(transaction).catch((error) => console.error('MELVANDA: not cleared:', error));
  }
}

// The export as a download.
export function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], {type: 'text/csv;charset=utf-8'}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

const statisticsBox = document.getElementById('statisticsBox');
const StatisticsCanvas = 2;
const statisticsPicture = statisticsBox.querySelector('.picture');
const statistics = document.getElementById('statistics');

// The picture as wide as the screen lets it be, up to its own size: a phone shows all of it
// smaller rather than a part of it.
function fitStatistics() {
  if (!statisticsBox.open) {
    return;
  }
  const around = statisticsBox.offsetWidth - statisticsPicture.offsetWidth;
  const room = document.documentElement.clientWidth - 8 - around;
  const scale = Math.max(0.1, Math.min(1, room / statistics.offsetWidth));
  statisticsPicture.firstElementChild.style.width = `${statistics.offsetWidth * scale}px`;
  statisticsPicture.firstElementChild.style.height = `${statistics.offsetHeight * scale}px`;
  statistics.style.transform = scale < 1 ? `scale(${scale})` : '';
  setStatisticsScale(scale);
}
addEventListener('resize', fitStatistics);

// The statistics window: the program has drawn the last 7 days; the buttons draw another period.
// The promise settles when the window is closed.
export function showStatistics() {
  statisticsBox.querySelector('input[value="1"]').checked = true;
  const closed = new Promise((resolve) => statisticsBox.addEventListener('close', resolve, {once: true}));
  if (!statisticsBox.open) {
    statisticsBox.showModal();
  }
  fitStatistics();
  invalidate(StatisticsCanvas);
  statisticsBox.querySelector('.buttons button').focus();
  return closed;
}

for (const button of statisticsBox.querySelectorAll('input[name="period"]')) {
  button.addEventListener('change', () => program.statisticsPeriod(Number(button.value)));
}
