// The pupil's kept answers in the browser: each answer and finished exercise is one short line
// the program writes (src/progress/serial.h), kept in IndexedDB and handed back to the program
// after the first frame of the next start. The statistics window, the export's download.
// Nothing leaves the machine.
//
// Until IndexedDB has a line, it is also in the page's localStorage, written at once: a page
// reloaded or closed right after an answer ends before IndexedDB has written it, and the next
// visit writes what such a page left. Lines that IndexedDB refuses (its quota, a full disk)
// wait in memory, up to a bound, and are tried again.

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
// A refused write is tried again after this long, twice as long each time up to a minute.
const RetryMs = 2000;
// Lines waiting at most; answers beyond are not kept.
const MaxWaiting = 100000;
// How long a visit waits for a page that left lines unwritten to be gone: a reloaded page may
// still be unloading.
const LeftoverWaitMs = 1500;
const UnsavedPrefix = 'melvanda-unsaved-';
const pageId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
const unsavedKey = UnsavedPrefix + pageId;
// Each page holds a lock of its own while it lives; its lines left in localStorage are another
// page's to write once the lock is free.
const lockName = (id) => `melvanda-page-${id}`;
if (navigator.locks) {
  navigator.locks.request(lockName(pageId), () => new Promise(() => {})).catch(() => {});
}

let database = null;
// Whether lines may be written: once the read of the history has begun, so that no line of this
// visit is read back as history (IndexedDB runs a write after a read begun before it).
let writable = false;
// Whether the history has been handed to the program (or there is none to be had).
let loaded = false;
// Lines the program kept and that are not written yet: written at most once a second; and the
// lines of the write under way.
let pending = [];
let writing = [];
let flushTimer = 0;
let retryMs = RetryMs;
// Whether the last write was refused, and how many answers were not kept at all.
let refused = false;
let lost = 0;
let mirrorFailed = false;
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

// The lines not in IndexedDB yet, in localStorage at once.
function mirror() {
  const lines = writing.length ? writing.concat(pending) : pending;
  try {
    if (lines.length) {
      localStorage.setItem(unsavedKey, lines.join('\n'));
    } else {
      localStorage.removeItem(unsavedKey);
    }
  } catch (error) {
    if (!mirrorFailed) {
      mirrorFailed = true;
      console.warn('MELVANDA: answers not yet written are not kept if the page closes:', error);
    }
  }
}

// The answer's frame comes first: the copy is made right after it, and at once when the page is
// hidden or leaves (below).
let mirrorTimer = 0;
function mirrorSoon() {
  if (!mirrorTimer) {
    mirrorTimer = setTimeout(() => {
      mirrorTimer = 0;
      mirror();
    }, 0);
  }
}

function flush() {
  clearTimeout(flushTimer);
  flushTimer = 0;
  if (!writable || !pending.length || writing.length) {
    return;
  }
  writing = pending;
  pending = [];
  let transaction;
  try {
    transaction = database.transaction(Lines, 'readwrite');
    transaction.objectStore(Lines).add(writing.map((line) => line + '\n').join(''));
    transaction.commit?.();
  } catch (error) {
    transaction?.abort?.();
    failed(error);
    return;
  }
  done(transaction).then(() => {
    writing = [];
    if (refused) {
      refused = false;
      console.info('MELVANDA: the answers are kept again');
    }
    retryMs = RetryMs;
    mirror();
    if (pending.length && !flushTimer) {
      flushTimer = setTimeout(flush, FlushMs);
    }
  }, failed);
}

// A write was refused: its lines wait in memory (and in localStorage) and are tried again.
function failed(error) {
  pending = writing.concat(pending);
  writing = [];
  if (!refused) {
    refused = true;
    console.error('MELVANDA: answers could not be written, they wait in memory:', error);
  }
  mirror();
  clearTimeout(flushTimer);
  flushTimer = setTimeout(flush, retryMs);
  retryMs = Math.min(2 * retryMs, 60000);
}

// Whether answers are being kept: 'kept', 'memory' (waiting for IndexedDB to take them) or
// 'none' (this visit's only, or too many waiting); how many wait, and how many were not kept.
export function keepingState() {
  const answers = (lines) => lines.reduce((n, line) => n + (line.startsWith('A') ? 1 : 0), 0);
  const waiting = answers(writing) + answers(pending);
  const none = (loaded && !database) || writing.length + pending.length >= MaxWaiting;
  return {keeping: none ? 'none' : refused ? 'memory' : 'kept', waiting, lost};
}

// A page closed or killed loses at most the last second's answers; one hidden writes them now,
// and copies them where the next visit finds them should the write not finish.
addEventListener('pagehide', () => {
  mirror();
  flush();
});
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') {
    mirror();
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

// The lines that pages gone before writing them left in localStorage, taken out of it.
async function leftovers() {
  const keys = [];
  for (let i = 0; i < localStorage.length; ++i) {
    const key = localStorage.key(i);
    if (key && key.startsWith(UnsavedPrefix) && key !== unsavedKey) {
      keys.push(key);
    }
  }
  const taken = await Promise.all(keys.map(async (key) => {
    if (navigator.locks) {
      const gone = await navigator.locks.request(lockName(key.slice(UnsavedPrefix.length)),
          {signal: AbortSignal.timeout(LeftoverWaitMs)}, () => true).catch(() => false);
      if (!gone) {
        return [];
      }
    }
    const text = localStorage.getItem(key);
    localStorage.removeItem(key);
    return text ? text.split('\n').filter(Boolean) : [];
  }));
  return taken.flat();
}

async function load() {
  try {
    database = await opened();
  } catch (error) {
    // A private window of some browsers: the answers last this visit only.
    console.warn('MELVANDA: answers are kept for this visit only:', error && error.message);
    pending = [];
    mirror();
    return;
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(() => {});
  }
  const read = result(database.transaction(Lines).objectStore(Lines).getAll());
  writable = true;
  const [records, unwritten] = await Promise.all([read, leftovers()]);
  // What another page left, less what it did write before it went, is history to hand over
  // and to write.
  let rest = '';
  if (unwritten.length) {
    const unseen = new Set(unwritten);
    for (const record of records) {
      for (const line of textOf(record).split('\n')) {
        unseen.delete(line);
      }
    }
    const lines = unwritten.filter((line) => unseen.delete(line));
    pending = lines.concat(pending);
    mirror();
    rest = lines.map((line) => line + '\n').join('');
  }
  let left = 0;
  for (let first = 0; first < records.length || rest;) {
    if (first > 0) {
      await nextTask();
    }
    let slice = '';
    for (; first < records.length && slice.length < SliceChars; ++first) {
      slice += textOf(records[first]);
    }
    if (first === records.length) {
      slice += rest;
      rest = '';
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
  if (writing.length + pending.length >= MaxWaiting) {
    lost += line.startsWith('A') ? 1 : 0;
    return;
  }
  pending.push(line);
  mirrorSoon();
  if (!flushTimer) {
    flushTimer = setTimeout(flush, FlushMs);
  }
}

export function clearRecords() {
  pending = [];
  lost = 0;
  mirror();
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

// The picture as large as the screen lets it be, up to its own size: a phone shows all of it
// smaller rather than a part of it, and a screen too low for it shows it as low as it is, but
// not below 60 % of its size, below which it scrolls.
function fitStatistics() {
  if (!statisticsBox.open) {
    return;
  }
  const aroundWidth = statisticsBox.offsetWidth - statisticsPicture.offsetWidth;
  const aroundHeight = statisticsBox.offsetHeight - statisticsPicture.offsetHeight;
  const wide = (document.documentElement.clientWidth - 8 - aroundWidth) / statistics.offsetWidth;
  const high = (document.documentElement.clientHeight - 8 - aroundHeight) / statistics.offsetHeight;
  const scale = Math.max(0.1, Math.min(1, wide, Math.max(high, 0.6)));
  statisticsPicture.firstElementChild.style.width = `${statistics.offsetWidth * scale}px`;
  statisticsPicture.firstElementChild.style.height = `${statistics.offsetHeight * scale}px`;
  statistics.style.transform = scale < 1 ? `scale(${scale})` : '';
  setStatisticsScale(scale);
}
addEventListener('resize', fitStatistics);

const allKeys = statisticsBox.querySelector('input[name="allKeys"]');

// The statistics window: the program has drawn the last 7 days of the window's key; the buttons
// draw another period, the box every key. The promise settles when the window is closed.
export function showStatistics() {
  statisticsBox.querySelector('input[value="1"]').checked = true;
  allKeys.checked = false;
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
allKeys.addEventListener('change', () => program.statisticsAllKeys(allKeys.checked ? 1 : 0));
