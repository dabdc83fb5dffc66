// The program's drawings on the page's two canvases (the staff and the answer panel): the
// module records what it draws and replays it here at the next frame after a change, and again
// whenever the device pixel ratio or the scale the page shows a canvas at changes, at the
// canvas's full resolution (the fit and the touch layout are in fit.js).

import {program} from './bridge.js';

export const staffCanvas = document.getElementById('staff');
export const panelCanvas = document.getElementById('Picture2').querySelector('canvas');
// The third, the statistics window's, and the fourth, the chooser of notes', are painted while
// their dialogs are open.
const canvases = [staffCanvas, panelCanvas, document.getElementById('statistics'),
  document.getElementById('notes')];
const contexts = canvases.map((c) => c.getContext('2d', {alpha: false}));
const dirty = [false, false, false, false];
const ascents = new Map();
export const pictures = new Map();
let framePending = false;
const scales = [1, 1, 1, 1];
// The panel's names on a drawing area lower than the layout's shrink with it.
let panelTextScale = 1;
let running = false;

const hex = (rgb) => '#' + rgb.toString(16).padStart(6, '0');
export {hex};

function requestPaint() {
  if (!framePending) {
    framePending = true;
    requestAnimationFrame(paintDirty);
  }
}

// Paints what changed now; the first frame is painted so, without waiting for the next.
export function paintDirty() {
  framePending = false;
  running = true;
  for (let i = 0; i < canvases.length; ++i) {
    if (dirty[i] && canvases[i].offsetWidth > 0) {
      dirty[i] = false;
      paintCanvas(i);
    }
  }
}

function paintCanvas(i) {
  const canvas = canvases[i];
  const ctx = contexts[i];
  const k = (window.devicePixelRatio || 1) * scales[i];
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
  program.paint(i);
}

function repaintAll() {
  if (running) {
    dirty.fill(true);
    requestPaint();
  }
}

export function invalidate(canvas) {
  dirty[canvas] = true;
  requestPaint();
}

function pen(ctx, colour, width) {
  ctx.strokeStyle = hex(colour);
  ctx.lineWidth = width;
  ctx.lineCap = width > 1 ? 'round' : 'butt';
}

// What the module's canvas replays (src/web/canvas.cpp), in CSS pixels of the canvas.
export const primitives = {
  picture(i, name) {
    const image = pictures.get(name);
    if (image) {
      contexts[i].drawImage(image, 0, 0);
    }
  },
  picturePart(i, name, sx, sy, sw, sh, dx, dy, dw, dh) {
    const image = pictures.get(name);
    if (image) {
      contexts[i].drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh);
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
    points *= i === 1 ? panelTextScale : 1;
    ctx.font = `${points}pt "Liberation Sans"`;
    if (!ascents.has(points)) {
      ascents.set(points, ctx.measureText('H').fontBoundingBoxAscent);
    }
    ctx.fillStyle = hex(colour);
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(text, x, y + ascents.get(points));
  },
};

export function pictureSize(name) {
  const image = pictures.get(name);
  if (!image) {
    console.warn(`MELVANDA: the picture ${name} cannot be loaded; the staff is drawn without it`);
    return 0;
  }
  return image.naturalWidth << 16 | image.naturalHeight;
}

export function loadPicture(name) {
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

// The scales the page shows the staff's and the panel's canvas at, and the panel's text's.
export function setScales(staff, panel, panelText = 1) {
  if (staff !== scales[0] || panel !== scales[1] || panelText !== panelTextScale) {
    scales[0] = staff;
    scales[1] = panel;
    panelTextScale = panelText;
    repaintAll();
  }
}

// The scale the page shows the statistics window's picture at, or the chooser of notes'
// (canvas 3).
export function setStatisticsScale(scale, canvas = 2) {
  if (scale !== scales[canvas]) {
    scales[canvas] = scale;
    dirty[canvas] = true;
    requestPaint();
  }
}

// The device pixel ratio changes with the browser's zoom and between screens.
(function watchPixelRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener('change', () => {
    repaintAll();
    watchPixelRatio();
  }, {once: true});
})();
