// The program's module (melvanda.wasm) as the page calls it: every function it exports, named
// once in this table, and bound when the module has been made.
//
// A handler may pause the module while a key sounds or a box is open; an event that comes
// meanwhile is queued by the program and the call returns at once. So the page calls them as
// they come and never waits for them; `busy()` tells whether an action is being carried out.

const Exports = {
  Form_Load: '_melvanda_Form_Load',
  Command1_Click: '_melvanda_Command1_Click',
  cboTonart_Click: '_melvanda_cboTonart_Click',
  Option1_Click: '_melvanda_Option1_Click',
  optVisa_Click: '_melvanda_optVisa_Click',
  Picture2_MouseDown: '_melvanda_Picture2_MouseDown',
  mnuStatistik_Click: '_melvanda_mnuStatistik_Click',
  mnuExportera_Click: '_melvanda_mnuExportera_Click',
  mnuRadera_Click: '_melvanda_mnuRadera_Click',
  mnuLyssna_Click: '_melvanda_mnuLyssna_Click',
  mnuAllaOktaver_Click: '_melvanda_mnuAllaOktaver_Click',
  microphoneStarted: '_melvanda_microphone_started',
  microphoneFeed: '_melvanda_microphone_feed',
  microphoneFailed: '_melvanda_microphone_failed',
  'mnuSvåraToner_Click': '_melvanda_mnuSvaraToner_Click',
  statisticsPeriod: '_melvanda_statistics_period',
  loadLines: '_melvanda_load_lines',
  keepAnswers: '_melvanda_keep_answers',
  mnuAvsluta_Click: '_melvanda_mnuAvsluta_Click',
  mnuInformation_Click: '_melvanda_mnuInformation_Click',
  mnuOm_Click: '_melvanda_mnuOm_Click',
  holdBack: '_melvanda_hold_back',
  busy: '_melvanda_busy',
  paint: '_melvanda_paint',
  panelView: '_melvanda_panel_view',
  answerSpan: '_melvanda_answer_span',
  shapeRecording: '_melvanda_shape_recording',
  recordingError: '_melvanda_recording_error',
  state: '_melvanda_state',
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

// A handler of the window, called as the user's event comes.
export function call(name, ...args) {
  try {
    program[name](...args);
  } catch (error) {
    console.error(error);
  }
}

export function busy() {
  return M !== null && program.busy() !== 0;
}
