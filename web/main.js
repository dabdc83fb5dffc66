// The browser page's side of MELVANDA's window: it lays out nothing (index.html and style.css
// do), decides nothing about the exercise (the program's module, melvanda.wasm, does: notes,
// judging, counting, texts, the staff and the answer panel), and does what only a page can:
// it reports the user's actions to the module one at a time, shows what the module tells it to,
// paints the module's drawings onto the canvases, plays the key sounds with WebAudio and opens
// the message boxes.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);

  // The window's layout is fixed at 790 x 565 CSS pixels with the menu bar.
  const WindowWidth = 790;
  const WindowHeight = 565;

  const frm = $('frmMain');
  const staffCanvas = $('staff');
  const Picture2 = $('Picture2');
  const panelCanvas = Picture2.querySelector('canvas');
  const canvases = [staffCanvas, panelCanvas];
  const Option1 = [0, 1, 2, 3].map((i) => $('Option1_' + i).querySelector('input'));
  const optVisa = [0, 1, 2].map((i) => $('optVisa_' + i).querySelector('input'));
  const chkLjud = $('chkLjud').querySelector('input');
  const Text1 = $('Text1');
  const Command1 = $('Command1');
  const Picture1 = $('Picture1');
  const lblFelRätt = $('lblFelRätt');
  const countBoxes = [$('Label2'), $('Label5')];
  const keyField = $('cboTonartText');
  const keyList = $('cboTonartList');
  const keyDrop = $('cboTonart').querySelector('.drop');

  let M = null;  // the module, once it runs

  // ---- One action at a time ----------------------------------------------------------------
  // The desktop runs each handler to its end and holds back user input that arrives while it
  // plays a sound or shows a box; the module here pauses in those calls and the page goes on.
  // Every action is therefore queued and run after the one before it has finished, in order, so
  // a click during a sound is judged when the sound has ended, against the note then shown.
  const engine = {busy: false, replaying: false, ended: false, queue: [], inline: []};

  function submit(action) {
    if (engine.ended) {
      return;
    }
    if (engine.replaying) {
      // A held-back press is being repeated: what it starts runs in its place in the queue.
      engine.inline.push(action);
      return;
    }
    engine.queue.push(action);
    if (!engine.busy) {
      drain();
    }
  }

  async function drain() {
    engine.busy = true;
    while (engine.queue.length > 0 && !engine.ended) {
      const action = engine.queue.shift();
      try {
        await action();
      } catch (error) {
        console.error(error);
      }
    }
    engine.busy = engine.ended;
  }

  // A handler of the module; those that may wait resolve when they have finished.
  function call(name, ...args) {
    return M.ccall('melvanda_' + name, null, args.map(() => 'number'), args, {async: true});
  }

  // While an action runs, a press on a control of the window is held back and repeated when its
  // turn comes, as the desktop does; the native effect (a button ticked) waits with it.
  async function replay(trigger) {
    engine.replaying = true;
    try {
      trigger();
    } finally {
      engine.replaying = false;
    }
    const started = engine.inline.splice(0);
    for (const action of started) {
      await action();
    }
  }
  function heldBack(event) {
    return engine.busy && !engine.replaying && event.isTrusted && frm.contains(event.target);
  }
  document.addEventListener('click', (event) => {
    if (heldBack(event)) {
      event.preventDefault();
      event.stopImmediatePropagation();
      const target = event.target;
      submit(() => replay(() => target.click()));
    }
  }, true);
  // Keys that the page handles itself (menus, the key list, moving between option buttons)
  // wait the same way.
  function gatedKeys(handler) {
    return (event) => {
      if (heldBack(event)) {
        const copy = {
          key: event.key, altKey: event.altKey, ctrlKey: event.ctrlKey, shiftKey: event.shiftKey,
          target: event.target, preventDefault() {}, stopPropagation() {},
        };
        if (handler(copy, true)) {
          event.preventDefault();
          event.stopPropagation();
          submit(() => replay(() => handler(copy, false)));
        }
        return;
      }
      handler(event, false);
    };
  }

  // ---- The controls the module reads and writes --------------------------------------------
  const hex = (rgb) => '#' + rgb.toString(16).padStart(6, '0');

  const page = {
    // The user's, as the desktop takes the system's: the browser's language decides.
    decimalSeparator() {
      const parts = new Intl.NumberFormat().formatToParts(1.5);
      const part = parts.find((p) => p.type === 'decimal');
      return part ? part.value : '.';
    },
    text(control) {
      return control === 0 ? keyField.value : Text1.value;
    },
    range() {
      return Math.max(0, Option1.findIndex((b) => b.checked));
    },
    displayMode() {
      const mode = optVisa.findIndex((b) => b.checked);
      return mode < 0 ? 2 : mode;
    },
    soundOn() {
      return chkLjud.checked;
    },
    showCount(which, text) {
      countBoxes[which].textContent = text;
    },
    showFeedback(lamp, background, caption, points) {
      if (lamp >= 0) {
        Picture1.style.background = hex(lamp);
      }
      if (background >= 0) {
        lblFelRätt.style.background = hex(background);
      }
      if (points > 0) {
        lblFelRätt.style.fontSize = points + 'pt';
      }
      if (caption !== null) {
        lblFelRätt.textContent = caption;
      }
    },
    noteCountRefused() {
      Text1.focus();
      Text1.select();
    },
    addKeyEntry(index, text) {
      const item = document.createElement('li');
      item.setAttribute('role', 'option');
      item.id = 'cboTonart_' + index;
      item.textContent = text;
      keyList.insertBefore(item, keyList.children[index] || null);
    },
    setKeyText(text) {
      keyField.value = text;
    },
    invalidate(canvas) {
      dirty[canvas] = true;
      requestPaint();
    },
    pictureSize(name) {
      const image = pictures.get(name);
      if (!image) {
        console.warn(`MELVANDA: the picture ${name} cannot be loaded; the staff is drawn without it`);
        return 0;
      }
      return image.naturalWidth << 16 | image.naturalHeight;
    },
    paint: null,  // below
    playSound: (name) => sound.play(name),
    messageBox: (title, text, information) => messageBox(title, text, information),
  };

  // ---- Painting ----------------------------------------------------------------------------
  // The module records what it draws and replays it here at the next frame after a change, and
  // again whenever the device pixel ratio or the page's scale changes, at the canvas's full
  // resolution.
  const dirty = [false, false];
  const contexts = canvases.map((c) => c.getContext('2d', {alpha: false}));
  let framePending = false;
  let scale = 1;
  const ascents = new Map();

  function requestPaint() {
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(paintDirty);
    }
  }
  function paintDirty() {
    framePending = false;
    for (let i = 0; i < canvases.length; ++i) {
      if (dirty[i]) {
        dirty[i] = false;
        paintCanvas(i);
      }
    }
  }
  function paintCanvas(i) {
    const canvas = canvases[i];
    const ctx = contexts[i];
    const k = (window.devicePixelRatio || 1) * scale;
    const width = Math.round(canvas.offsetWidth * k);
    const height = Math.round(canvas.offsetHeight * k);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, width, height);
    ctx.setTransform(width / canvas.offsetWidth, 0, 0, height / canvas.offsetHeight, 0, 0);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.lineJoin = 'round';
    M._melvanda_paint(i);
  }
  function repaintAll() {
    dirty.fill(true);
    requestPaint();
  }
  function pen(ctx, colour, width) {
    ctx.strokeStyle = hex(colour);
    ctx.lineWidth = width;
    ctx.lineCap = width > 1 ? 'round' : 'butt';
  }
  page.paint = {
    picture(i, name) {
      const image = pictures.get(name);
      if (image) {
        contexts[i].drawImage(image, 0, 0);
      }
    },
    line(i, x1, y1, x2, y2, colour, width) {
      const ctx = contexts[i];
      pen(ctx, colour, width);
      ctx.beginPath();
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
      ctx.stroke();
    },
    rect(i, x1, y1, x2, y2, colour, width, filled) {
      const ctx = contexts[i];
      if (filled) {
        ctx.fillStyle = '#000';
        ctx.fillRect(x1, y1, x2 - x1, y2 - y1);
      }
      pen(ctx, colour, width);
      ctx.strokeRect(x1, y1, x2 - x1, y2 - y1);
    },
    fill(i, x1, y1, x2, y2, colour) {
      const ctx = contexts[i];
      ctx.fillStyle = hex(colour);
      ctx.fillRect(x1, y1, x2 - x1, y2 - y1);
    },
    ellipse(i, cx, cy, rx, ry, colour, width, filled) {
      const ctx = contexts[i];
      ctx.beginPath();
      ctx.ellipse(cx, cy, rx, ry, 0, 0, 2 * Math.PI);
      if (filled) {
        ctx.fillStyle = '#000';
        ctx.fill();
      }
      pen(ctx, colour, width);
      ctx.stroke();
    },
    text(i, x, y, text, points, colour) {
      const ctx = contexts[i];
      ctx.font = `${points}pt "Liberation Sans"`;
      if (!ascents.has(points)) {
        ascents.set(points, ctx.measureText('H').fontBoundingBoxAscent);
      }
      ctx.fillStyle = hex(colour);
      ctx.textBaseline = 'alphabetic';
      ctx.fillText(text, x, y + ascents.get(points));
    },
  };

  // A window smaller than the layout shows all of it, scaled down uniformly.
  function fitToWindow() {
    const fit = Math.min(1, window.innerWidth / WindowWidth, window.innerHeight / WindowHeight);
    if (fit !== scale) {
      scale = fit;
      frm.style.transform = scale < 1 ? `scale(${scale})` : '';
      if (M) {
        repaintAll();
      }
    }
  }
  window.addEventListener('resize', fitToWindow);
  // The device pixel ratio changes with the browser's zoom and between screens.
  (function watchPixelRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      fitToWindow();
      if (M) {
        repaintAll();
      }
      watchPixelRatio();
    }, {once: true});
  })();

  // ---- The answer panel --------------------------------------------------------------------
  // Mouse, touch and pen presses answer alike, with any button.
  panelCanvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    sound.unlock();
    Picture2.focus({preventScroll: true});
    const box = panelCanvas.getBoundingClientRect();
    const x = (event.clientX - box.left) * panelCanvas.offsetWidth / box.width;
    const y = (event.clientY - box.top) * panelCanvas.offsetHeight / box.height;
    submit(() => call('Picture2_MouseDown', x, y));
  });
  panelCanvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // ---- The buttons -------------------------------------------------------------------------
  Command1.addEventListener('click', () => submit(() => call('Command1_Click')));

  // Option buttons: one of each group is selected; selecting another runs the group's handler
  // with its index. Arrow keys move to the next button of the group and select it.
  function optionGroup(buttons, handler) {
    buttons.forEach((button, index) => {
      button.addEventListener('click', () => {
        if (buttons.some((b, i) => i !== index && b.checked)) {
          buttons.forEach((b, i) => { b.checked = i === index; });
          submit(() => call(handler, index));
        }
        button.checked = true;
      });
      button.addEventListener('keydown', gatedKeys((event, probe) => {
        const step = {ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1}[event.key];
        if (!step) {
          return false;
        }
        event.preventDefault();
        if (!probe) {
          const next = buttons[(index + step + buttons.length) % buttons.length];
          next.focus();
          if (!next.checked) {
            next.click();
          }
        }
        return true;
      }));
    });
  }
  optionGroup(Option1, 'Option1_Click');
  optionGroup(optVisa, 'optVisa_Click');

  // ---- The key list ------------------------------------------------------------------------
  // An editable field with a drop-down list of the 14 keys. Only a real pick (a click on an
  // entry, the arrow keys in the field, Return in the open list) runs the key change; typed
  // text stays exactly as typed and is what the module reads.
  let keyIndex = -1;  // the entry last picked; none at start
  let highlighted = -1;

  function listOpen() {
    return !keyList.hidden;
  }
  function highlight(index) {
    highlighted = index;
    [...keyList.children].forEach((item, i) => item.classList.toggle('current', i === index));
    keyField.setAttribute('aria-activedescendant', index >= 0 ? 'cboTonart_' + index : '');
  }
  function openList() {
    keyList.hidden = false;
    keyField.setAttribute('aria-expanded', 'true');
    highlight(keyIndex);
  }
  function closeList() {
    keyList.hidden = true;
    keyField.setAttribute('aria-expanded', 'false');
  }
  function pickKey(index) {
    closeList();
    keyIndex = index;
    keyField.value = keyList.children[index].textContent;
    submit(() => call('cboTonart_Click'));
  }
  keyDrop.addEventListener('mousedown', (event) => {
    event.preventDefault();
    keyField.focus();
  });
  keyDrop.addEventListener('click', () => (listOpen() ? closeList() : openList()));
  keyList.addEventListener('mousedown', (event) => event.preventDefault());
  keyList.addEventListener('mousemove', (event) => {
    const item = event.target.closest('li');
    if (item) {
      highlight([...keyList.children].indexOf(item));
    }
  });
  keyList.addEventListener('click', (event) => {
    const item = event.target.closest('li');
    if (item) {
      pickKey([...keyList.children].indexOf(item));
    }
  });
  keyField.addEventListener('keydown', gatedKeys((event, probe) => {
    const count = keyList.children.length;
    let act = null;
    if ((event.altKey && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) ||
        event.key === 'F4') {
      act = () => (listOpen() ? closeList() : openList());
    } else if (listOpen()) {
      if (event.key === 'ArrowDown') {
        act = () => highlight(Math.min(count - 1, highlighted + 1));
      } else if (event.key === 'ArrowUp') {
        act = () => highlight(Math.max(0, highlighted - 1));
      } else if (event.key === 'Enter') {
        act = () => (highlighted >= 0 ? pickKey(highlighted) : closeList());
      } else if (event.key === 'Escape') {
        act = closeList;
      }
    } else if (event.key === 'ArrowDown' && keyIndex + 1 < count) {
      act = () => pickKey(keyIndex + 1);
    } else if (event.key === 'ArrowUp' && keyIndex - 1 >= 0) {
      act = () => pickKey(keyIndex - 1);
    }
    if (!act) {
      return false;
    }
    event.preventDefault();
    if (!probe) {
      act();
    }
    return true;
  }));
  keyField.addEventListener('blur', closeList);

  // ---- Menus -------------------------------------------------------------------------------
  const menus = [...document.querySelectorAll('#menubar .menu')];
  const commands = {
    mnuAvsluta: () => endProgram(),
    mnuInformation: () => submit(() => call('mnuInformation_Click')),
    mnuOm: () => submit(() => call('mnuOm_Click')),
  };
  let openMenu = null;

  function showMenu(menu, focusFirst) {
    closeMenu();
    openMenu = menu;
    menu.classList.add('open');
    const popup = menu.querySelector('.popup');
    popup.hidden = false;
    if (focusFirst) {
      popup.querySelector('button').focus();
    }
  }
  function closeMenu() {
    if (openMenu) {
      openMenu.classList.remove('open');
      openMenu.querySelector('.popup').hidden = true;
      openMenu = null;
    }
  }
  menus.forEach((menu, index) => {
    const title = menu.querySelector(':scope > button');
    // A mouse press opens the menu; the access key (Alt and the underlined letter) opens it
    // with its first entry ready for the keyboard.
    title.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (openMenu === menu) {
        closeMenu();
      } else {
        showMenu(menu, false);
      }
    });
    title.addEventListener('click', (event) => {
      if (event.detail === 0) {
        showMenu(menu, true);
      }
    });
    title.addEventListener('mouseenter', () => {
      if (openMenu && openMenu !== menu) {
        showMenu(menu, false);
      }
    });
    const items = [...menu.querySelectorAll('.popup > button')];
    items.forEach((item) => {
      item.addEventListener('click', () => {
        closeMenu();
        commands[item.id]();
      });
    });
    menu.addEventListener('keydown', gatedKeys((event, probe) => {
      if (!openMenu) {
        return false;
      }
      const position = items.indexOf(document.activeElement);
      let act = null;
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        const step = event.key === 'ArrowDown' ? 1 : -1;
        act = () => items[(position + step + items.length) % items.length].focus();
      } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
        const step = event.key === 'ArrowRight' ? 1 : -1;
        act = () => showMenu(menus[(index + step + menus.length) % menus.length], true);
      } else if (event.key === 'Escape') {
        act = closeMenu;
      } else {
        const item = items.find((b) => b.dataset.key === event.key.toLowerCase());
        if (item) {
          act = () => item.click();
        }
      }
      if (!act) {
        return false;
      }
      event.preventDefault();
      if (!probe) {
        act();
      }
      return true;
    }));
  });
  // Alt and a menu's underlined letter open that menu with its first entry ready.
  document.addEventListener('keydown', gatedKeys((event, probe) => {
    if (!event.altKey || event.ctrlKey || !frm.contains(event.target) && event.target !== document.body) {
      return false;
    }
    const menu = menus.find((m) => m.querySelector(':scope > button').accessKey === event.key.toLowerCase());
    if (!menu) {
      return false;
    }
    event.preventDefault();
    if (!probe) {
      showMenu(menu, true);
    }
    return true;
  }));
  document.addEventListener('mousedown', (event) => {
    if (openMenu && !openMenu.contains(event.target)) {
      closeMenu();
    }
  });

  // "Avsluta" ends the program at once: the window closes where the browser lets a page close
  // it; elsewhere the page empties itself and nothing of the program runs any more.
  function endProgram() {
    engine.ended = true;
    engine.busy = true;
    engine.queue.length = 0;
    sound.close();
    window.close();
    document.title = '';
    document.body.replaceChildren();
  }

  // ---- Message boxes -----------------------------------------------------------------------
  const dialog = $('messageBox');
  function messageBox(title, text, information) {
    return new Promise((resolve) => {
      closeMenu();
      closeList();
      $('messageBoxTitle').textContent = title;
      dialog.querySelector('.text').textContent = text;
      dialog.querySelector('.icon').hidden = !information;
      dialog.addEventListener('close', () => resolve(), {once: true});
      dialog.showModal();
      dialog.querySelector('button').focus();
    });
  }

  // ---- Sound -------------------------------------------------------------------------------
  // The 50 key sounds were rendered when the site was built and are decoded ahead, after the
  // first frame; a recording <name>.wav beside the page takes the place of a key's sound and is
  // shaped by the module as the desktop shapes one. Browsers start audio only after a user's
  // gesture, so every press, key and touch unlocks it; the first click sounds.
  const sound = (() => {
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
      const input = M._malloc(frames * channels * 4);
      const shapedFrames = M._malloc(4);
      try {
        const data = [...Array(channels).keys()].map((c) => decoded.getChannelData(c));
        const heap = M.HEAPF32.subarray(input >> 2, (input >> 2) + frames * channels);
        for (let f = 0; f < frames; ++f) {
          for (let c = 0; c < channels; ++c) {
            heap[f * channels + c] = data[c][f];
          }
        }
        const output = M._melvanda_shape_recording(input, frames, channels, decoded.sampleRate,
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
        M._free(input);
        M._free(shapedFrames);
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
          const why = M.UTF8ToString(M._melvanda_recording_error());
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

  // ---- Start-up ----------------------------------------------------------------------------
  const pictures = new Map();
  function loadPicture(name) {
    return new Promise((resolve) => {
      const image = new Image();
      image.onload = () => {
        pictures.set(name, image);
        resolve();
      };
      image.onerror = () => resolve();
      image.src = name;
    });
  }

  async function start() {
    fitToWindow();
    const fonts = Promise.all(['7.5pt', 'bold 7.5pt'].map(
        (font) => document.fonts.load(`${font} "Liberation Sans"`))).catch(() => {});
    const [module] = await Promise.all([
      createMelvanda({page}),
      fonts,
      loadPicture('G-Klav.gif'),
      loadPicture('F-Klav.gif'),
    ]);
    M = module;
    performance.mark('melvanda-module');
    // Form_Load: the window is on screen; it draws the staff with the treble clef and the
    // range's end notes, the answer panel, and fills the key list.
    M._melvanda_Form_Load();
    Command1.focus();
    paintDirty();
    // The first complete frame has been painted once the frame after this paint has run.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    performance.mark('melvanda-first-frame');
    document.documentElement.dataset.ready = 'true';
    // The offline copy is made after the first frame: its installation fetches the whole site.
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch(
          (error) => console.warn('MELVANDA: no offline copy:', error && error.message));
    }
    const names = [];
    for (let entry = 0; ; ++entry) {
      const pointer = M._melvanda_sound_name(entry);
      if (!pointer) {
        break;
      }
      const name = M.UTF8ToString(pointer);
      if (name && !names.includes(name)) {
        names.push(name);
      }
    }
    sound.preload(names);
  }

  // For the page's own tests and benchmark: the exercise as the module holds it.
  window.melvanda = {
    state() {
      const p = M._melvanda_state() >> 2;
      const v = M.HEAP32.subarray(p, p + 9);
      return {
        running: v[0], right: v[1], wrong: v[2], noteCount: v[3], currentNote: v[4],
        accidental: v[5], whiteKey: v[6], blackKey: v[7] === -999 ? null : v[7], rangeSize: v[8],
      };
    },
    idle: () => !engine.busy,
  };

  start().catch((error) => console.error('MELVANDA could not start:', error));
})();
