// Runs on the browser's audio thread while the program listens, and only then: hands the
// microphone's sound to the page in blocks of 256 frames (about 5 ms), the channels mixed to one.
// The page feeds them to the program's note detector (js/microphone.js).

const BlockFrames = 256;

class MelvandaCapture extends AudioWorkletProcessor {
  constructor() {
    super();
    this.block = new Float32Array(BlockFrames);
    this.filled = 0;
  }

  process(inputs) {
    const channels = inputs[0];
    if (channels.length === 0) {
      return true;
    }
    const frames = channels[0].length;
    for (let f = 0; f < frames; ++f) {
      let sum = 0;
      for (const channel of channels) {
        sum += channel[f];
      }
      this.block[this.filled++] = sum / channels.length;
      if (this.filled === BlockFrames) {
        // The block is handed over, not copied: a new one is filled meanwhile.
        this.port.postMessage(this.block, [this.block.buffer]);
        this.block = new Float32Array(BlockFrames);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('melvanda-capture', MelvandaCapture);
