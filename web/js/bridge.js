// The program's module (melvanda.wasm) as the page calls it: every function it exports, named
// once in this table, and bound when the module has been made.
//
// Every call returns at once: what the user does while the program waits for a sound or a box
// is queued by the program. The page reports what happens to a control or a menu entry by the
// element's id, which is the control's name in the layout table; it names no command itself.

const Exports = {
  Form_Load: '_melvanda_Form_Load',
  command: '_melvanda_command',
  press: '_melvanda_press',
  done: '_melvanda_done',
  microphoneStarted: '_melvanda_microphone_started',
  microphoneFeed: '_melvanda_microphone_feed',
  microphoneFailed: '_melvanda_microphone_failed',
  statisticsPeriod: '_melvanda_statistics_period',
  statisticsAllKeys: '_melvanda_statistics_all_keys',
  loadLines: '_melvanda_load_lines',
  keepAnswers: '_melvanda_keep_answers',
  busy: '_melvanda_busy',
  paint: '_melvanda_paint',
  panelView: '_melvanda_panel_view',
  answerSpan: '_melvanda_answer_span',
  setSpan: '_melvanda_set_span',
  notesPress: '_melvanda_notes_press',
  notesOk: '_melvanda_notes_ok',
  shapeRecording: '_melvanda_shape_recording',
  recordingError: '_melvanda_recording_error',
  state: '_melvanda_state',
  stack: '_melvanda_stack',
  soundName: '_melvanda_sound_name',
  malloc: '_malloc',
  free: '_free',
};

// The module, once it runs, and its functions by the names above.
export let M = null;
export const program = {};

export function bind(module) {
  M = module;
  for (const [name, symbol] of Object.entries(Exports)) {
    if (typeof module[symbol] !== 'function') {
      throw new Error(`the module has no function ${symbol}`);
    }
    program[name] = module[symbol];
  }
}

// A function of the program, called as the user's event comes.
export function call(name, ...args) {
  try {
    program[name](...args);
  } catch (error) {
    console.error(error);
  }
}

// The control or menu entry whose element is `element` was clicked (or picked from): the
// program runs what its row in the layout table names.
export function command(element) {
  if (M === null) {
    return;
  }
  const bytes = new TextEncoder().encode(element.id);
  const name = program.malloc(bytes.length || 1);
  M.HEAPU8.set(bytes, name);
  call('command', name, bytes.length);
  program.free(name);
}

export function busy() {
  return M !== null && program.busy() !== 0;
}
