// The pupil's kept answers in the browser: each answer and finished exercise is one short line
// the program writes (src/progress/serial.h), kept in IndexedDB and handed back to the program
// at the next start. The statistics window, the export's download. Nothing leaves the machine.

import {M, program} from './bridge.js';
import {invalidate} from './paint.js';

const DatabaseName = 'melvanda';
const Lines = 'lines';
let database = null;
// Lines the program kept before the database was open; written once it is.
const waiting = [];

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

function write(lines) {
  const transaction = database.transaction(Lines, 'readwrite');
  const store = transaction.objectStore(Lines);
  for (const line of lines) {
    store.add(line);
  }
  done(transaction).catch((error) => console.error('MELVANDA: an answer was not kept:', error));
}

// Hands every kept line to the program; returns how many it took. Without IndexedDB (a private
// window of some browsers) answers are kept for this visit only.
export async function loadKept() {
  try {
    database = await opened();
  } catch (error) {
    console.warn('MELVANDA: answers are kept for this visit only:', error && error.message);
    return 0;
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(() => {});
  }
  const lines = await new Promise((resolve, reject) => {
    const request = database.transaction(Lines).objectStore(Lines).getAll();
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  let taken = 0;
  const encoder = new TextEncoder();
  for (const line of lines) {
    const bytes = encoder.encode(String(line));
    const at = program.malloc(bytes.length + 1);
    M.HEAPU8.set(bytes, at);
    taken += program.loadRecord(at, bytes.length);
    program.free(at);
  }
  if (taken < lines.length) {
    console.warn(`MELVANDA: ${lines.length - taken} kept lines were not understood and left out`);
  }
  if (waiting.length) {
    write(waiting.splice(0));
  }
  return taken;
}

export function keepRecord(line) {
  if (database) {
    write([line]);
  } else {
    waiting.push(line);
  }
}

export function clearRecords() {
  waiting.length = 0;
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

// The statistics window: the program has drawn the last 7 days; the buttons draw another period.
export function showStatistics() {
  statisticsBox.querySelector('input[value="1"]').checked = true;
  if (!statisticsBox.open) {
    statisticsBox.showModal();
  }
  invalidate(StatisticsCanvas);
  statisticsBox.querySelector('.buttons button').focus();
}

for (const button of statisticsBox.querySelectorAll('input[name="period"]')) {
  button.addEventListener('change', () => program.statisticsPeriod(Number(button.value)));
}
