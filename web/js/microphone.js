// "Lyssna i mikrofonen" in the browser: the program opens and closes the microphone through here
// (src/web/microphone.h). Capture asks getUserMedia for the sound as the microphone gives it (a
// browser's voice processing is made for speech and bends or mutes held notes), an audio worklet
// hands it over in small blocks, and the program's own note detector hears the notes. Nothing
// runs while not listening: closing stops the tracks and closes the audio context.

import {M, call, program} from './bridge.js';

// As MicrophoneTrouble in src/services/microphone.h.
const Trouble = {refused: 0, missing: 1, unsupported: 2, ended: 3, unreadable: 4};

function troubleOf(error) {
  switch (error && error.name) {
    case 'NotAllowedError':
    case 'SecurityError':
      return Trouble.refused;
    case 'NotFoundError':
    case 'OverconstrainedError':
      return Trouble.missing;
    case 'Unsupported':
      return Trouble.unsupported;
    default:
      return Trouble.unreadable;
  }
}

let capture = null;  // {stream, context, node} while listening
let opening = 0;  // each open() is one; a later open() or close() makes an earlier one stale
let buffer = 0;  // the module's memory the blocks are copied into
let bufferFrames = 0;

function stop() {
  if (capture) {
    const {stream, context, node} = capture;
    capture = null;
    for (const track of stream.getTracks()) {
      track.onended = null;
      track.stop();
    }
    if (node) {
      node.port.onmessage = null;
      node.disconnect();
    }
    context.close().catch(() => {});
  }
}

function feed(samples, rate) {
  if (samples.length > bufferFrames) {
    if (buffer) {
      program.free(buffer);
    }
    buffer = program.malloc(samples.length * 4);
    bufferFrames = samples.length;
  }
  M.HEAPF32.set(samples, buffer >> 2);
  if (microphone.onBlock) {
    microphone.onBlock(samples, performance.now(), rate);
  }
  call('microphoneFeed', buffer, samples.length);
}

function started(rate, label) {
  const bytes = new TextEncoder().encode(label);
  const text = program.malloc(bytes.length + 1);
  M.HEAPU8.set(bytes, text);
  call('microphoneStarted', rate, text, bytes.length);
  program.free(text);
}

async function start(mine) {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia || !Context ||
      !window.AudioWorkletNode) {
    throw {name: 'Unsupported'};
  }
  const stream = await navigator.mediaDevices.getUserMedia({
    audio: {echoCancellation: false, noiseSuppression: false, autoGainControl: false},
  });
  if (mine !== opening) {
    stream.getTracks().forEach((track) => track.stop());
    return;
  }
  const context = new Context({latencyHint: 'interactive'});
  capture = {stream, context, node: null};
  const [track] = stream.getAudioTracks();
  track.onended = () => {
    if (mine === opening) {
      stop();
      call('microphoneFailed', Trouble.ended);
    }
  };
  await context.audioWorklet.addModule('microphone-worklet.js');
  if (mine !== opening) {
    return;
  }
  const node = new AudioWorkletNode(context, 'melvanda-capture',
      {numberOfInputs: 1, numberOfOutputs: 1, channelCountMode: 'explicit', channelCount: 1});
  capture.node = node;
  node.port.onmessage = (event) => feed(event.data, context.sampleRate);
  started(context.sampleRate, track.label || '');
  context.createMediaStreamSource(stream).connect(node);
  // The worklet writes nothing to its output; being connected keeps it running in every browser.
  node.connect(context.destination);
  if (context.state === 'suspended') {
    await context.resume();
  }
}

export const microphone = {
  open() {
    stop();
    const mine = ++opening;
    start(mine).catch((error) => {
      if (mine === opening) {
        stop();
        call('microphoneFailed', troubleOf(error));
      }
    });
  },
  close() {
    ++opening;
    stop();
  },
  // The benchmark's view of each block as it reaches the page: (samples, arrival time, rate).
  onBlock: null,
};
