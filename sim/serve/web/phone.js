// The phone's page: shows the streamed screen, sends touches and controls, shows the
// read-out and the settings pane, records a session as a scenario; or, for a played scenario,
// its timeline with the transport, the expectations and the trace. Everything goes to the
// server that served this page.
'use strict';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');
const errorLine = document.getElementById('error');

// What a browser test reads: every frame drawn, and the time from each click to the first
// frame drawn after it.
const metrics = { frames: 0, lastFrameAt: 0, latencies: [], playLags: [] };
let screenInfo = { width: 375, height: 812, pixelWidth: 750, pixelHeight: 1624 };
let pendingAction = null; // { label, at } of the latest action still waiting for a frame

function markAction(label) {
  pendingAction = { label, at: performance.now() };
}

function showError(text) {
  errorLine.textContent = text;
  if (text) setTimeout(() => { if (errorLine.textContent === text) errorLine.textContent = ''; }, 4000);
}

async function post(path, body) {
  try {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body ?? {}),
    });
    if (!response.ok) showError(`${response.status}: ${(await response.text()).trim()}`);
    return response.ok;
  } catch (e) {
    showError('the phone cannot be reached');
    return false;
  }
}

function control(name, args, label) {
  markAction(label ?? name);
  return post('/control/' + name, args);
}

// Frames: decoded one at a time; while one decodes, only the newest waiting one is kept.
let decoding = false;
let waitingFrame = null;
let shownFrame = '';

function receiveFrame(data) {
  waitingFrame = data;
  if (!decoding) drawFrames();
}

async function drawFrames() {
  decoding = true;
  while (waitingFrame !== null) {
    const data = waitingFrame;
    waitingFrame = null;
    if (data === shownFrame) {
      metrics.shownTime = lastState?.time;
      // The same picture again (a played instant that looks like the last): shown already.
      if (pendingAction && player.timeline) {
        metrics.latencies.push({ label: pendingAction.label, ms: performance.now() - pendingAction.at, time: lastState?.time });
        pendingAction = null;
      }
      continue;
    }
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    try {
      await image.decode();
    } catch (e) {
      continue;
    }
    if (canvas.width !== image.naturalWidth || canvas.height !== image.naturalHeight) {
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
    }
    context.drawImage(image, 0, 0);
    shownFrame = data;
    metrics.shownTime = lastState?.time; // the played instant the frame shows
    const now = performance.now();
    metrics.frames += 1;
    metrics.lastFrameAt = now;
    if (pendingAction) {
      metrics.latencies.push({ label: pendingAction.label, ms: now - pendingAction.at, time: lastState?.time });
      pendingAction = null;
    }
    // Playing: how late the frame of an instant is drawn after the moment that instant was due.
    if (player.playStart && lastState && typeof lastState.time === 'number' && player.playStart.speed > 0) {
      const due = player.playStart.at + (lastState.time - player.playStart.from) / player.playStart.speed * 1000;
      if (lastState.time > player.playStart.from) metrics.playLags.push(now - due);
    }
  }
  decoding = false;
}

// The shown frame's pixel at a screen point, as [r, g, b, a].
function pixelAt(x, y) {
  const px = Math.min(canvas.width - 1, Math.max(0, Math.round(x / screenInfo.width * canvas.width)));
  const py = Math.min(canvas.height - 1, Math.max(0, Math.round(y / screenInfo.height * canvas.height)));
  return Array.from(context.getImageData(px, py, 1, 1).data);
}

// The mean brightness (0 to 255) of the shown frame in a rectangle of screen points.
function brightness(x, y, width, height) {
  const sx = canvas.width / screenInfo.width, sy = canvas.height / screenInfo.height;
  const w = Math.max(1, Math.round(width * sx)), h = Math.max(1, Math.round(height * sy));
  const data = context.getImageData(Math.round(x * sx), Math.round(y * sy), w, h).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) sum += (data[i] + data[i + 1] + data[i + 2]) / 3;
  return sum / (data.length / 4);
}

// The share (0 to 1) of the shown frame's pixels in a rectangle of screen points that are lit:
// some channel above `threshold`.
function litShare(x, y, width, height, threshold) {
  const sx = canvas.width / screenInfo.width, sy = canvas.height / screenInfo.height;
  const w = Math.max(1, Math.round(width * sx)), h = Math.max(1, Math.round(height * sy));
  const data = context.getImageData(Math.round(x * sx), Math.round(y * sy), w, h).data;
  let lit = 0;
  for (let i = 0; i < data.length; i += 4) if (Math.max(data[i], data[i + 1], data[i + 2]) > threshold) lit += 1;
  return lit / (data.length / 4);
}

// Touches: sent in order, one request at a time; moves waiting behind a request are merged
// into the latest, so a fast drag never piles up.
const touchQueue = [];
let sendingTouches = false;
let activePointer = null;

function queueTouch(touch) {
  const last = touchQueue[touchQueue.length - 1];
  if (touch.phase === 'move' && last && last.phase === 'move') touchQueue[touchQueue.length - 1] = touch;
  else touchQueue.push(touch);
  if (!sendingTouches) sendTouches();
}

async function sendTouches() {
  sendingTouches = true;
  while (touchQueue.length) await post('/control/touch', touchQueue.shift());
  sendingTouches = false;
}

function screenPoint(event) {
  const r = canvas.getBoundingClientRect();
  const clamp = (v, max) => Math.min(max, Math.max(0, v));
  return {
    x: clamp((event.clientX - r.left) / r.width * screenInfo.width, screenInfo.width),
    y: clamp((event.clientY - r.top) / r.height * screenInfo.height, screenInfo.height),
  };
}

canvas.addEventListener('pointerdown', (event) => {
  if (player.timeline) return; // a played scenario takes no touches
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  if (activePointer !== null) return; // one finger
  event.preventDefault();
  activePointer = event.pointerId;
  canvas.setPointerCapture(event.pointerId);
  markAction('touch');
  queueTouch({ phase: 'down', ...screenPoint(event) });
});
canvas.addEventListener('pointermove', (event) => {
  if (event.pointerId !== activePointer) return;
  queueTouch({ phase: 'move', ...screenPoint(event) });
});
canvas.addEventListener('pointerup', (event) => {
  if (event.pointerId !== activePointer) return;
  activePointer = null;
  markAction('tap');
  queueTouch({ phase: 'up', ...screenPoint(event) });
});
canvas.addEventListener('pointercancel', (event) => {
  if (event.pointerId !== activePointer) return;
  activePointer = null;
  queueTouch({ phase: 'cancel' });
});
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// Controls.
for (const button of document.querySelectorAll('button[data-control]'))
  button.addEventListener('click', () => control(button.dataset.control, {}));

const level = document.getElementById('level');
const levelOut = document.getElementById('level-out');
for (const radio of document.querySelectorAll('input[name=power]'))
  radio.addEventListener('change', () => control('power', { state: radio.value, level: level.value / 100 }, 'power ' + radio.value));
level.addEventListener('input', () => { levelOut.textContent = `${level.value} %`; });
level.addEventListener('change', () => control('power', { level: level.value / 100 }, 'level'));

for (const radio of document.querySelectorAll('input[name=speed]'))
  radio.addEventListener('change', () => control('speed', { factor: Number(radio.value) }, 'speed'));

function textOrNull(value) {
  return value === '' ? null : value;
}

document.getElementById('notify').addEventListener('submit', (event) => {
  event.preventDefault();
  const f = event.target.elements;
  control('notify', { app: f.app.value, title: textOrNull(f.title.value), header: textOrNull(f.header.value), message: textOrNull(f.message.value) });
});
document.getElementById('alert').addEventListener('submit', (event) => {
  event.preventDefault();
  control('alert', { title: textOrNull(event.target.elements.title.value) });
});
document.getElementById('jump').addEventListener('submit', (event) => {
  event.preventDefault();
  const minutes = Number(event.target.elements.minutes.value);
  if (minutes > 0) control('jump', { seconds: minutes * 60 });
});

// The read-out.
const readout = document.getElementById('readout');
const batteryStates = ['unknown', 'unplugged', 'charging', 'full'];
let lastState = null;

// The phone's date as its own clock shows it: in the phone's zone, not the browser's.
function phoneTime(seconds, zone) {
  const date = new Date(seconds * 1000);
  try {
    const parts = Object.fromEntries(
      new Intl.DateTimeFormat('en-CA', {
        timeZone: zone, hourCycle: 'h23', year: 'numeric', month: '2-digit', day: '2-digit',
        hour: '2-digit', minute: '2-digit', second: '2-digit',
      }).formatToParts(date).map((p) => [p.type, p.value]));
    return `${parts.year}-${parts.month}-${parts.day} ${parts.hour}:${parts.minute}:${parts.second} ${zone}`;
  } catch {
    return date.toISOString().replace('T', ' ').replace('.000Z', ' UTC');
  }
}

function describeValue(key, value, state) {
  if (value === null || value === undefined) return '—';
  if (key === 'batteryState') return batteryStates[value] ?? String(value);
  if (key === 'batteryLevel') return `${Math.round(value * 100)} %`;
  if (key === 'date') return phoneTime(value, state.timeZone ?? 'UTC');
  if (key === 'clockSpeed') return `${value}×`;
  if (Array.isArray(value)) return value.length ? value.join(', ') : 'none';
  return String(value);
}

function showState(state) {
  const previous = lastState;
  lastState = state;
  readout.replaceChildren();
  for (const [key, value] of Object.entries(state)) {
    const dt = document.createElement('dt');
    dt.textContent = key;
    const dd = document.createElement('dd');
    dd.textContent = describeValue(key, value, state);
    if (value === true) dd.className = 'on';
    dd.dataset.key = key;
    readout.append(dt, dd);
  }
  // The controls follow the phone only when the phone changed, so a read-out sent just before
  // the user's own change never undoes it.
  const changed = (key) => !previous || previous[key] !== state[key];
  if (changed('clockSpeed')) {
    const speed = document.querySelector(`input[name=speed][value="${state.clockSpeed}"]`);
    if (speed) speed.checked = true;
  }
  if (changed('batteryState')) {
    const power = document.querySelector(`input[name=power][value="${batteryStates[state.batteryState]}"]`);
    if (power) power.checked = true;
  }
  if (changed('batteryLevel') && typeof state.batteryLevel === 'number' && document.activeElement !== level) {
    level.value = Math.round(state.batteryLevel * 100);
    levelOut.textContent = `${level.value} %`;
  }
}

// The settings pane, built from what the server says the pane holds.
const pane = document.getElementById('pane');

function row(kind) {
  const div = document.createElement('div');
  div.className = 'pane-row ' + kind;
  return div;
}

function texts(title, subtitle) {
  const div = document.createElement('div');
  div.className = 'texts';
  const t = document.createElement('span');
  t.textContent = title ?? '';
  div.append(t);
  if (subtitle) {
    const s = document.createElement('span');
    s.className = 'subtitle';
    s.textContent = subtitle;
    div.append(s);
  }
  return div;
}

function setting(key, value) {
  return post('/settings', { key, value });
}

function buildRow(r) {
  if (r.kind === 'switch') {
    const div = row('switch-row');
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.checked = !!r.value;
    input.dataset.key = r.key;
    input.setAttribute('aria-label', r.title);
    input.addEventListener('change', () => setting(r.key, input.checked));
    div.append(texts(r.title, r.subtitle), input);
    return div;
  }
  if (r.kind === 'slider') {
    const div = row('slider-row');
    const line = document.createElement('div');
    line.className = 'slider-line';
    const input = document.createElement('input');
    input.type = 'range';
    input.min = r.minimum;
    input.max = r.maximum;
    input.step = (r.maximum - r.minimum) / 100;
    input.value = r.value;
    input.dataset.key = r.key;
    input.setAttribute('aria-label', r.title);
    const out = document.createElement('output');
    const show = () => { out.textContent = Number(input.value).toFixed(2); };
    show();
    input.addEventListener('input', show);
    input.addEventListener('change', () => setting(r.key, Number(input.value)));
    line.append(input, out);
    div.append(texts(r.title, r.subtitle), line);
    return div;
  }
  if (r.kind === 'colour') {
    const div = row('colour-row');
    const input = document.createElement('input');
    input.type = 'color';
    input.value = /^#[0-9a-fA-F]{6}/.test(r.value ?? '') ? r.value.slice(0, 7) : '#ff0000';
    input.dataset.key = r.key;
    input.setAttribute('aria-label', r.title);
    input.addEventListener('change', () => setting(r.key, input.value));
    div.append(texts(r.title, r.value), input);
    return div;
  }
  if (r.kind === 'link') {
    const div = row('link');
    div.setAttribute('role', 'button');
    div.tabIndex = 0;
    div.id = 'respring';
    const go = () => { markAction('respring'); post('/settings/respring', {}); };
    div.addEventListener('click', go);
    div.addEventListener('keydown', (event) => { if (event.key === 'Enter' || event.key === ' ') go(); });
    div.append(texts(r.title, r.subtitle));
    return div;
  }
  return row('unknown');
}

function showSettings(description) {
  // A control being used keeps what the user is doing with it.
  const focused = document.activeElement?.dataset?.key;
  pane.replaceChildren();
  for (const section of description.sections ?? []) {
    const s = document.createElement('div');
    s.className = 'pane-section';
    if (section.title) {
      const h = document.createElement('h3');
      h.textContent = section.title;
      s.append(h);
      if (section.subtitle) {
        const p = document.createElement('div');
        p.className = 'subtitle';
        p.textContent = section.subtitle;
        s.append(p);
      }
    }
    const card = document.createElement('div');
    card.className = 'pane-card';
    for (const r of section.rows ?? []) card.append(buildRow(r));
    s.append(card);
    pane.append(s);
  }
  if (focused) pane.querySelector(`[data-key="${CSS.escape(focused)}"]`)?.focus();
}

async function loadSettings() {
  try {
    const response = await fetch('/settings');
    if (response.ok) showSettings(await response.json());
  } catch (e) {
    // No pane: the placeholder stays.
  }
}

// A played scenario: the timeline, the transport, the expectations and the trace.
const player = { timeline: null, position: 0, duration: 1, playing: false, speed: 1, playStart: null };
const timelineBar = document.getElementById('timeline-bar');
const timelineCursor = document.getElementById('timeline-cursor');
const scrubber = document.getElementById('scrubber');
const playButton = document.getElementById('play');
const playerTime = document.getElementById('player-time');
const traceList = document.getElementById('trace');
const expectationItems = [];
let seeking = false;
let seekWaiting = null;

function fraction(time) {
  return Math.min(1, Math.max(0, time / player.duration));
}

async function sendSeeks() {
  seeking = true;
  while (seekWaiting !== null) {
    const time = seekWaiting;
    seekWaiting = null;
    markAction('seek');
    await post('/time', { do: 'seek', time });
  }
  seeking = false;
}

// Scrubbing sends only the newest instant while one is on its way.
function seek(time) {
  seekWaiting = Math.min(player.duration, Math.max(0, time));
  showPosition(seekWaiting);
  if (!seeking) sendSeeks();
}

function transport(args) {
  markAction(args.do);
  return post('/time', args);
}

function showTrace(time) {
  const lines = player.timeline.trace ?? [];
  // The last line at or before the instant, by halves.
  let lo = 0, hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid].time <= time + 1e-9) lo = mid + 1; else hi = mid;
  }
  const shown = lines.slice(Math.max(0, lo - 16), lo);
  traceList.replaceChildren(...shown.map((l) => {
    const li = document.createElement('li');
    const at = document.createElement('span');
    at.className = 'at';
    at.textContent = l.time.toFixed(3).padStart(9) + ' ';
    li.append(at, `${l.category}  ${l.message}`);
    return li;
  }));
}

function showPosition(time) {
  player.position = time;
  timelineCursor.style.left = `${fraction(time) * 100}%`;
  if (document.activeElement !== scrubber) scrubber.value = time;
  playerTime.textContent = `${time.toFixed(3)} s of ${player.duration.toFixed(1)} s`;
  for (const { item, step } of expectationItems) item.classList.toggle('past', step.time <= time + 1e-9);
  showTrace(time);
}

function setupPlayer(timeline) {
  player.timeline = timeline;
  player.duration = timeline.duration;
  document.getElementById('live-controls').hidden = true;
  document.getElementById('settings-pane').hidden = true;
  document.getElementById('player').hidden = false;
  document.getElementById('played').hidden = false;
  document.getElementById('timeline').hidden = false;
  statusLine.textContent = 'playing a scenario: the phone takes no controls';
  canvas.style.cursor = 'default';
  document.getElementById('player-file').textContent = timeline.file;
  scrubber.max = timeline.duration;
  const marks = document.getElementById('timeline-marks');
  const list = document.getElementById('expectations');
  let held = 0, failed = 0;
  for (const step of timeline.steps) {
    const mark = document.createElement('div');
    mark.className = 'mark' + (step.outcome ? ' ' + step.outcome : '');
    mark.style.left = `${fraction(step.time) * 100}%`;
    mark.title = `${step.time.toFixed(3)} s, line ${step.line}: ${step.text}`;
    marks.append(mark);
    if (!step.outcome) continue;
    if (step.outcome === 'held') held += 1; else failed += 1;
    const item = document.createElement('li');
    item.className = step.outcome;
    item.dataset.line = step.line;
    item.title = step.message ?? 'held';
    const verdict = document.createElement('span');
    verdict.className = 'verdict';
    verdict.textContent = step.outcome;
    item.append(verdict, `${step.time.toFixed(3)} s  line ${step.line}: ${step.text.trim()}`);
    if (step.message) {
      const why = document.createElement('div');
      why.className = 'why';
      why.textContent = step.message;
      item.append(why);
    }
    item.addEventListener('click', () => seek(step.time));
    list.append(item);
    expectationItems.push({ item, step });
  }
  document.getElementById('player-summary').textContent =
    `${timeline.steps.length} steps, ${held} expectations held, ${failed} failed; ` +
    `${timeline.checkpoints.length} checkpoints` + (timeline.errors.length ? `; ${timeline.errors.join('; ')}` : '');
  timelineBar.addEventListener('click', (event) => {
    const r = timelineBar.getBoundingClientRect();
    seek((event.clientX - r.left) / r.width * player.duration);
  });
  scrubber.addEventListener('input', () => seek(Number(scrubber.value)));
  playButton.addEventListener('click', togglePlay);
  document.getElementById('prev-step').addEventListener('click', () => transport({ do: 'step', by: -1 }));
  document.getElementById('next-step').addEventListener('click', () => transport({ do: 'step', by: 1 }));
  for (const radio of document.querySelectorAll('input[name=play-speed]'))
    radio.addEventListener('change', () => {
      player.speed = Number(radio.value);
      if (player.playing) play();
    });
  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type !== 'range' && event.target.type !== 'radio') return;
    if (event.key === ' ') {
      event.preventDefault();
      togglePlay();
    } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      event.preventDefault();
      transport({ do: 'step', by: event.key === 'ArrowLeft' ? -1 : 1 });
    }
  });
  showPosition(0);
}

function play() {
  const from = player.position >= player.duration ? 0 : player.position;
  player.playStart = { at: performance.now(), from, speed: player.speed };
  player.playing = true;
  playButton.textContent = 'Pause';
  return transport({ do: 'play', speed: player.speed });
}

function togglePlay() {
  if (player.playing) {
    player.playing = false;
    player.playStart = null;
    playButton.textContent = 'Play';
    transport({ do: 'pause' });
  } else {
    play();
  }
}

function receivePosition(p) {
  if (!player.timeline) return; // the timeline comes first
  player.duration = p.duration;
  if (player.playing && !p.playing) {
    player.playing = false;
    player.playStart = null;
    playButton.textContent = 'Play';
  }
  if (seekWaiting === null) showPosition(p.time);
}

// Recording in the live page: the switch, and how many actions it holds so far.
const recordSwitch = document.getElementById('record');
const recordCount = document.getElementById('record-count');

let recordedOnce = false;

function showRecording(r) {
  recordSwitch.checked = !!r.recording;
  recordedOnce ||= !!r.recording;
  recordCount.textContent = r.recording ? `${r.actions} action${r.actions === 1 ? '' : 's'}` : '';
}

document.getElementById('save-scenario').addEventListener('click', (event) => {
  if (recordedOnce) return;
  event.preventDefault();
  showError('nothing has been recorded; switch Record on first');
});

recordSwitch.addEventListener('change', async () => {
  try {
    const response = await fetch('/time', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ record: recordSwitch.checked }),
    });
    if (response.ok) showRecording(await response.json());
    else showError(`${response.status}: ${(await response.text()).trim()}`);
  } catch (e) {
    showError('the phone cannot be reached');
  }
});

async function pollRecording() {
  try {
    const response = await fetch('/time');
    if (response.ok) showRecording(await response.json());
  } catch (e) {
    // The next look tries again.
  }
  setTimeout(pollRecording, 1500);
}

// The page's mode: the live phone (it may record) or a played scenario.
async function loadMode() {
  try {
    const response = await fetch('/time');
    if (!response.ok) return;
    const mode = await response.json();
    if (mode.mode === 'scenario') {
      setupPlayer(mode.timeline);
    } else {
      showRecording(mode);
      loadSettings();
      setTimeout(pollRecording, 1500);
    }
  } catch (e) {
    // Without an answer the page stays the live phone.
  }
}

// The stream. A refused stream (too many pages open) is retried after a while.
function connect() {
  const events = new EventSource('/events');
  events.addEventListener('open', () => {
    statusLine.textContent = player.timeline ? 'playing a scenario: the phone takes no controls' : 'live';
    statusLine.className = '';
  });
  events.addEventListener('screen', (e) => {
    screenInfo = JSON.parse(e.data);
    canvas.width = screenInfo.pixelWidth;
    canvas.height = screenInfo.pixelHeight;
    shownFrame = '';
  });
  events.addEventListener('frame', (e) => receiveFrame(e.data));
  events.addEventListener('state', (e) => showState(JSON.parse(e.data)));
  events.addEventListener('settings', (e) => showSettings(JSON.parse(e.data)));
  events.addEventListener('position', (e) => receivePosition(JSON.parse(e.data)));
  events.addEventListener('error', () => {
    statusLine.className = 'bad';
    if (events.readyState === EventSource.CLOSED) {
      statusLine.textContent = 'the phone refused the stream; trying again…';
      setTimeout(connect, 3000);
    } else {
      statusLine.textContent = 'reconnecting…';
    }
  });
}

window.duskwell = {
  metrics,
  pixelAt,
  brightness,
  litShare,
  get state() { return lastState; },
  get screen() { return screenInfo; },
  player,
  seek,
};

connect();
loadMode();
