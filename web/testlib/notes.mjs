// Notes for Chromium's fake microphone, rendered when a test or the benchmark runs: render_notes
// (tests/listen/) plays them on the test SoundFont's piano into a WAV file, and silence is put
// before them, because the fake device starts its file when the page asks for the microphone and
// the page hears it only once its audio worklet runs, later on a loaded machine.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {repo} from './browser.mjs';

export const renderNotesBinary = join(repo, 'build', process.env.MELVANDA_NATIVE_PRESET || 'debug',
    'tests', 'listen', 'render_notes');

// Writes `keys` (MIDI notes), each held `seconds`, to `wav` after `leadMs` of silence; returns
// each note's [onset ms, note].
export function renderNotes(wav, keys, {seconds = 0.3, leadMs = 2000, binary = renderNotesBinary} = {}) {
  assert.ok(existsSync(binary), `${binary} is missing: build the target render_notes first`);
  const onsets = execFileSync(binary, [wav, '0', '100', ...keys.map(String)],
      {env: {...process.env, SECONDS: String(seconds)}, encoding: 'utf8'})
      .trim().split('\n').map((line) => line.split(' ').map(Number));
  const file = readFileSync(wav);
  let at = 12;
  while (file.toString('latin1', at, at + 4) !== 'data') {
    at += 8 + file.readUInt32LE(at + 4);
  }
  const rate = file.readUInt32LE(24);
  const blockAlign = file.readUInt16LE(32);
  const silence = Buffer.alloc(Math.round(rate * leadMs / 1000) * blockAlign);
  const size = file.readUInt32LE(at + 4) + silence.length;
  const header = Buffer.from(file.subarray(0, at + 8));
  header.writeUInt32LE(size, at + 4);
  header.writeUInt32LE(header.length - 8 + size, 4);
  writeFileSync(wav, Buffer.concat([header, silence, file.subarray(at + 8)]));
  return onsets.map(([ms, note]) => [ms + leadMs, note]);
}
