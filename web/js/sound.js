// The key sounds, played with WebAudio. The 50 sounds were rendered when the site was built and
// are decoded ahead, after the first frame; a recording <name>.wav beside the page takes the
// place of a key's sound and is shaped by the program as the desktop shapes one. Browsers start
// audio only after a user's gesture, so every press, key and touch unlocks it; the first click
// sounds.

import {M, program} from './bridge.js';

export const sound = (() => {
  let context = null;
  const buffers = new Map();

  function audio() {
    if (!context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      context = Context ? new Context({latencyHint: 'interactive'}) : null;
    }
    return context;
  }
  function unlock() {
    const ctx = audio();
    if (ctx && ctx.state === 'suspended') {
      ctx.resume().catch(() => {});
    }
  }
  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) {
      return null;
    }
    return response.arrayBuffer();
  }
  function decode(bytes) {
    // The callback form works in every browser that has WebAudio.
    return new Promise((resolve, reject) => audio().decodeAudioData(bytes, resolve, reject));
  }
  function shaped(decoded) {
    // At most two seconds are read, as on the desktop.
    const channels = Math.min(2, decoded.numberOfChannels);
    const frames = Math.min(decoded.length, Math.round(2 * decoded.sampleRate));
    const input = program.malloc(frames * channels * 4);
    const shapedFrames = program.malloc(4);
    try {
      const data = [...Array(channels).keys()].map((c) => decoded.getChannelData(c));
      const heap = M.HEAPF32.subarray(input >> 2, (input >> 2) + frames * channels);
      for (let f = 0; f < frames; ++f) {
        for (let c = 0; c < channels; ++c) {
          heap[f * channels + c] = data[c][f];
        }
      }
      const output = program.shapeRecording(input, frames, channels, decoded.sampleRate,
                                                  shapedFrames);
      const count = M.HEAP32[shapedFrames >> 2];
      if (count === 0) {
        return null;
      }
      const buffer = audio().createBuffer(channels, count, decoded.sampleRate);
      const samples = M.HEAPF32.subarray(output >> 2, (output >> 2) + count * channels);
      for (let c = 0; c < channels; ++c) {
        const channel = buffer.getChannelData(c);
        for (let f = 0; f < count; ++f) {
          channel[f] = samples[f * channels + c];
        }
      }
      return buffer;
    } finally {
      program.free(input);
      program.free(shapedFrames);
    }
  }
  async function recording(name) {
    try {
      const bytes = await fetchBytes(`${name}.wav`);
      // A server that answers every name with a page of its own has no recording.
      if (!bytes || new TextDecoder().decode(new Uint8Array(bytes, 0, 4)) !== 'RIFF') {
        return null;
      }
      const buffer = shaped(await decode(bytes));
      if (!buffer) {
        const why = M.UTF8ToString(program.recordingError());
        console.warn(`MELVANDA: ${name}.wav ${why}; the piano sound is used`);
      }
      return buffer;
    } catch (error) {
      console.warn(`MELVANDA: ${name}.wav cannot be used (${error && error.message}); the piano sound is used`);
      return null;
    }
  }
  function load(name) {
    if (!buffers.has(name)) {
      buffers.set(name, (async () => {
        if (!audio()) {
          return null;
        }
        const own = await recording(name);
        if (own) {
          return own;
        }
        try {
          const bytes = await fetchBytes(`sounds/${name}.opus`);
          return bytes ? await decode(bytes) : null;
        } catch (error) {
          console.warn(`MELVANDA: the sound ${name} cannot be played (${error && error.message})`);
          return null;
        }
      })());
    }
    return buffers.get(name);
  }
  // Four at a time: the rest of the page stays responsive, and a key pressed meanwhile is
  // fetched and decoded at once, ahead of the queue.
  async function preload(names) {
    const queue = [...names];
    const worker = async () => {
      while (queue.length > 0) {
        await load(queue.shift());
      }
    };
    await Promise.all([worker(), worker(), worker(), worker()]);
  }
  // Resolves when the sound has ended. A context that cannot start (no gesture yet, no audio
  // device) plays nothing, and the program goes on after the sound's length.
  async function play(name) {
    const buffer = await load(name);
    const ctx = audio();
    if (!buffer || !ctx) {
      return;
    }
    unlock();
    await new Promise((resolve) => {
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(ctx.destination);
      let ended = false;
      const finish = () => {
        if (!ended) {
          ended = true;
          resolve();
        }
      };
      source.onended = finish;
      const fallback = () => {
        if (!ended && ctx.state === 'running') {
          setTimeout(fallback, buffer.duration * 1000);
        } else {
          finish();
        }
      };
      setTimeout(fallback, buffer.duration * 1000 + 250);
      source.start();
    });
  }
  function close() {
    if (context) {
      context.close().catch(() => {});
    }
  }
  return {unlock, preload, play, close};
})();
for (const type of ['keydown', 'pointerup', 'touchend', 'click']) {
  document.addEventListener(type, () => sound.unlock(), true);
}
