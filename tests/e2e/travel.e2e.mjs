// The browser phone in time, end to end, in headless Chromium:
//  - `duskwell serve --scenario` plays an example; the page scrubs to an instant, and its frame
//    and read-out there are checked against `duskwell run` of the scenario cut at that instant
//    with a `dump` and a `snapshot`; so are instants of an 8-hour night reached from its
//    checkpoints, forward and back; the keyboard steps and plays; the phone's controls are refused;
//  - the live page records a session (plug in, a sleep request, a notification, a drag into
//    the quick reply, "Dismiss", a setting), saves it, and `duskwell run` replays the file to
//    the same end state and the same last frame.
// Exit 77 (skipped) when chromium is not on PATH.
//   node travel.e2e.mjs PATH-TO-DUSKWELL EXAMPLES-FOLDER
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { createRequire } from 'node:module';

const SKIP = 77;
const [duskwell, examples] = process.argv.slice(2);
if (!duskwell || !examples) {
  console.error('usage: node travel.e2e.mjs PATH-TO-DUSKWELL EXAMPLES-FOLDER');
  process.exit(2);
}
const browserPath = (process.env.PATH ?? '').split(delimiter).filter(Boolean).map((d) => join(d, 'chromium')).find((p) => {
  try { accessSync(p, constants.X_OK); return true; } catch { return false; }
});
if (!browserPath) {
  console.log('skipped: chromium is not on PATH (scripts/setup.sh installs it)');
  process.exit(SKIP);
}
let chromium;
try {
  ({ chromium } = createRequire(import.meta.url)('playwright-core'));
} catch {
  console.error('playwright-core is missing: run scripts/setup.sh (it runs npm ci in tests/e2e)');
  process.exit(1);
}

const folder = mkdtempSync(join(tmpdir(), 'duskwell-travel-'));
const servers = [];
let browser;
let failed = false;

function check(condition, message) {
  if (!condition) throw new Error(message);
  console.log('ok - ' + message);
}

function serve(args) {
  const server = spawn(duskwell, ['serve', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  servers.push(server);
  server.stderr.on('data', (d) => process.stderr.write(d));
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('serve printed no address within 60 s')), 60000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) { clearTimeout(timer); resolve({ url: m[0], server }); }
    });
    server.on('exit', (code) => reject(new Error(`serve exited early (${code})`)));
  });
}

function run(scenario, ...args) {
  return spawnSync(duskwell, ['run', ...args, scenario], { encoding: 'utf8' });
}

const state = (page) => page.evaluate(() => window.duskwell.state);

async function waitFor(page, predicate, what, timeout = 20000) {
  const until = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (s && predicate(s)) return s;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; the read-out says ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}

async function waitForStill(page, quiet = 400) {
  await page.waitForFunction((q) => {
    const m = window.duskwell.metrics;
    return m.frames > 0 && performance.now() - m.lastFrameAt > q;
  }, quiet, { timeout: 15000, polling: 50 });
}

// The mean difference (0 to 255) between the frame the page shows (or one it showed, `kept` as a
// data URL) and a PNG drawn by `run`, scaled to the frame's size.
async function frameDifference(page, png, kept = null) {
  const data = readFileSync(png).toString('base64');
  return page.evaluate(async ([b64, keptUrl]) => {
    const canvas = document.getElementById('screen');
    let shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    if (keptUrl) {
      const picture = new Image();
      picture.src = keptUrl;
      await picture.decode();
      const at = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
      at.drawImage(picture, 0, 0);
      shown = at.getImageData(0, 0, canvas.width, canvas.height).data;
    }
    const image = new Image();
    image.src = 'data:image/png;base64,' + b64;
    await image.decode();
    const other = new OffscreenCanvas(canvas.width, canvas.height);
    const context = other.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    const drawn = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let sum = 0;
    for (let i = 0; i < shown.length; i += 4)
      sum += (Math.abs(shown[i] - drawn[i]) + Math.abs(shown[i + 1] - drawn[i + 1]) + Math.abs(shown[i + 2] - drawn[i + 2])) / 3;
    return sum / (shown.length / 4);
  }, [data, kept]);
}

// Frames this close (mean difference per channel, 0 to 255) are the same picture: what is left
// is the browser's scaling of run's full-size snapshot against the page's reduced frame.
const kSameFrame = 1;

// The read-out's fields and what `expect` reads for them.
const fields = {
  asleep: 'controller.isAsleep', displayOff: 'controller.displayOff', animating: 'controller.isAnimating',
  fadeTimer: 'controller.fadeTimer.isValid', quickReply: 'controller.notificationView.isShowingQuickReply',
  displayOn: 'host.displayOn', locked: 'host.locked', screen: 'host.screen', relaunches: 'host.relaunches',
  batteryState: 'device.batteryState', batteryLevel: 'device.batteryLevel', date: 'device.date',
};

// `duskwell run` of the scenario cut at `time` (every line of a step after it left out) with a
// dump of each read-out field and a snapshot there; answers the dumped values and the picture.
function runTo(source, timeline, time, name) {
  const lines = readFileSync(source, 'utf8').split('\n');
  const after = timeline.steps.find((s) => s.time > time);
  const kept = after ? lines.slice(0, after.line - 1) : lines;
  const png = join(folder, `${name}.png`);
  kept.push(...Object.values(fields).map((path) => `at ${time} dump ${path}`), `at ${time} snapshot ${png}`);
  const cut = join(folder, `${name}.scenario`);
  writeFileSync(cut, kept.join('\n') + '\n');
  const result = run(cut, '--json');
  const dumps = result.stdout.split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((l) => l.category === 'dump');
  if (dumps.length !== Object.keys(fields).length) throw new Error(`run ${cut}: ${result.stderr}`);
  const values = {};
  Object.keys(fields).forEach((key, i) => { values[key] = JSON.parse(dumps[i].message); });
  return { values, png };
}

// Scrubs the page to `time` with the scrubber and checks its frame and read-out against run.
async function checkInstant(page, source, timeline, time, name) {
  await page.evaluate((t) => {
    const scrubber = document.getElementById('scrubber');
    scrubber.value = t;
    scrubber.dispatchEvent(new Event('input'));
  }, time);
  const shown = await waitFor(page, (s) => s.time === time, `the instant ${time} s`);
  // Its frame comes after its read-out.
  await page.waitForFunction((t) => window.duskwell.metrics.shownTime === t, time, { timeout: 15000 });
  const { values, png } = runTo(source, timeline, time, name);
  const differing = Object.keys(fields).filter((key) => key === 'date'
    ? Math.floor(values.date) !== shown.date
    : key === 'batteryLevel' ? Math.abs(values[key] - shown[key]) > 1e-6 : values[key] !== shown[key]);
  check(differing.length === 0, `${name}: the read-out at ${time} s is what run dumps there` +
        (differing.length ? ` (differs in ${differing.map((k) => `${k}: ${shown[k]} vs ${values[k]}`).join(', ')})` : ''));
  const difference = await frameDifference(page, png);
  check(difference < kSameFrame, `${name}: the frame at ${time} s is run's snapshot there (mean difference ${difference.toFixed(2)})`);
  return png;
}

async function played(page) {
  const example = join(folder, 'notification.scenario');
  writeFileSync(example, readFileSync(join(examples, '3-notification.scenario')));
  const { url } = await serve(['--scenario', example]);
  await page.goto(url);
  await page.waitForFunction(() => window.duskwell.player.timeline && window.duskwell.metrics.frames > 0, null, { timeout: 30000 });
  const timeline = await page.evaluate(() => window.duskwell.player.timeline);
  const verdicts = await page.locator('#expectations li .verdict').allTextContents();
  check(verdicts.length === 3 && verdicts.every((v) => v === 'held'), `the page lists the example's three expectations as held (${verdicts})`);
  check(await page.locator('#timeline-marks .mark').count() === timeline.steps.length, 'the timeline marks every step');

  // Forward into the quick reply, back before the notification: both exact.
  const quickReply = await checkInstant(page, example, timeline, 4.45, 'quick-reply');
  await checkInstant(page, example, timeline, 2.5, 'before-notification');
  const apart = await frameDifference(page, quickReply);
  check(apart > kSameFrame, `the frame check tells two instants apart (mean difference ${apart.toFixed(2)})`);
  const trace = await page.locator('#trace li').allTextContents();
  check(trace.length > 0 && trace.every((l) => Number(l.trim().split(/\s+/)[0]) <= 2.5), 'the trace shows the lines up to the instant');

  // The keyboard: the arrows step from one step's time to the next; space plays and pauses.
  await page.locator('#screen').click(); // the page has the focus; the phone takes no touch
  await page.keyboard.press('ArrowRight');
  await waitFor(page, (s) => s.time === 3, 'the next step (3 s)');
  await page.keyboard.press('ArrowLeft');
  await waitFor(page, (s) => s.time === 1, 'the previous step (1 s)');
  await page.check('input[name=play-speed][value="10"]');
  // The run ends at 6 s, half a second away at 10x: the pause is pressed as soon as time moves,
  // so that a slow machine does not reach the end first (where play stops by itself).
  await page.keyboard.press(' ');
  const playing = await page.evaluate(() => window.duskwell.player.playing);
  await waitFor(page, (s) => s.time > 1, 'playing at 10x');
  await page.keyboard.press(' ');
  const stillPlaying = await page.evaluate(() => window.duskwell.player.playing);
  check(playing && !stillPlaying, 'space plays and pauses');
  await page.locator('#expectations li').last().click();
  await waitFor(page, (s) => s.time === 6, 'the expectation clicked (6 s)');
  check(true, 'clicking an expectation goes to its time');

  const refused = await page.request.post(url + 'control/sleep', { data: {}, headers: { 'Content-Type': 'application/json', Origin: url.slice(0, -1) } });
  const pane = await page.request.post(url + 'settings', { data: { key: 'hours', value: true }, headers: { 'Content-Type': 'application/json' } });
  check(refused.status() === 403 && pane.status() === 403, `a played scenario refuses the controls and the pane (${refused.status()}, ${pane.status()})`);

  // A night of eight hours: instants past its checkpoints, reached forward and back.
  const night = join(folder, 'night.scenario');
  const lines = ['device iphone-x', 'date 2026-12-18 23:00', 'battery charging 0.3', 'boot', 'at 1 sleep'];
  for (let i = 1; i <= 15; ++i) {
    lines.push(`at ${i * 1800} tap 187 600`);
    if (i % 2 === 0) lines.push(`at ${i * 1800 + 60} notify com.example.mail "Mail ${i}" "Mail" "Message ${i}" id m${i}`);
  }
  lines.push('at 28800 unplug');
  writeFileSync(night, lines.join('\n') + '\n');
  const second = await serve(['--scenario', night]);
  await page.goto(second.url);
  await page.waitForFunction(() => window.duskwell.player.timeline && window.duskwell.metrics.frames > 0, null, { timeout: 60000 });
  const nightline = await page.evaluate(() => window.duskwell.player.timeline);
  check(nightline.checkpoints.length >= 8, `the night keeps checkpoints (${nightline.checkpoints.map((c) => Math.round(c.time)).join(', ')})`);
  await checkInstant(page, night, nightline, 25263.5, 'night-late');
  await checkInstant(page, night, nightline, 7203, 'night-back');
  await checkInstant(page, night, nightline, 7230.25, 'night-on');
}

async function recorded(page) {
  const device = join(folder, 'device');
  const { url } = await serve(['--device', device, '--timezone', 'Asia/Tokyo']);
  await page.goto(url);
  await page.waitForFunction(() => window.duskwell.metrics.frames > 0 && window.duskwell.state, null, { timeout: 20000 });
  await page.check('#record');
  await page.waitForFunction(() => document.getElementById('record-count').textContent.includes('action'));
  check(true, 'the Record switch is on');

  await page.check('input[name=power][value=charging]');
  await waitFor(page, (s) => s.batteryState === 2 && s.animating === false, 'charging, its animation done');
  await page.click('#sleep');
  await waitFor(page, (s) => s.asleep === true, 'the nightstand');
  await page.click('#send-notification');
  await waitForStill(page, 300);
  const point = async (x, y) => {
    const box = await page.locator('#screen').boundingBox();
    return { x: box.x + (x / 375) * box.width, y: box.y + (y / 812) * box.height };
  };
  const start = await point(187, 450), end = await point(187, 350);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (let i = 1; i <= 12; ++i) {
    await page.mouse.move(start.x, start.y + ((end.y - start.y) * i) / 12);
    await page.waitForTimeout(16);
  }
  await page.mouse.up();
  await waitFor(page, (s) => s.quickReply === true, 'the quick reply');
  await waitForStill(page, 300);
  // The face fades ten seconds (of the phone's time, which is the wall clock's) after the last
  // touch; on a slow build it may have faded already, and then a first tap only wakes it.
  const dismiss = await point(187, 482);
  for (let tries = 0; ; ++tries) {
    await page.mouse.click(dismiss.x, dismiss.y);
    try {
      await waitFor(page, (s) => s.quickReply === false, '"Dismiss"', 3000);
      break;
    } catch (e) {
      if (tries === 3) throw e;
      // A tap on a faded face wakes it: once awake, the next tap lands on the button.
      await waitFor(page, (s) => s.displayOff === false, 'the face woken');
      await waitForStill(page, 300);
    }
  }
  const hours = page.locator('input[data-key="hours"]');
  await hours.click();
  // After "Dismiss" the face goes dark, then the lock screen comes back: saved once it shows,
  // so that the last frame compared is a picture, not black.
  await page.waitForFunction(() => window.duskwell.brightness(0, 0, 375, 812) > 20, null, { timeout: 15000 });
  await waitForStill(page, 500);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-scenario')]);
  // The live phone goes on (its face fades a while later): what it showed when saved is kept.
  const [end_, shownAtSave] = await page.evaluate(() => [window.duskwell.state, document.getElementById('screen').toDataURL()]);
  const text = readFileSync(await download.path(), 'utf8');
  check(await page.evaluate(() => window.duskwell.brightness(0, 0, 375, 812)) > 20, 'the frame saved with it is the lit lock screen');
  check(download.suggestedFilename() === 'session.scenario', 'Save scenario downloads session.scenario');
  for (const [line, what] of [[/^timezone Asia\/Tokyo$/m, 'the zone'], [/^at [\d.]+ battery charging /m, 'plugging in'],
    [/^at [\d.]+ sleep$/m, 'the sleep request'], [/^at [\d.]+ notify com\.example\.mail "Dinner" "Mail" "See you at eight\." id "/m, 'the notification'],
    [/^at [\d.]+ touch move /m, 'the drag'], [/^at [\d.]+ settings set "hours" (true|false)$/m, 'the setting'],
    [/^at [\d.]+ expect controller\.isAsleep == /m, 'the end state']])
    check(line.test(text), `the scenario holds ${what}`);

  const saved = join(folder, 'session.scenario');
  const last = join(folder, 'session-end.png');
  writeFileSync(saved, text + `snapshot ${last}\n`);
  const replay = run(saved, '--quiet');
  check(replay.status === 0, `duskwell run replays the session to the same end state (exit ${replay.status}${replay.stderr ? ': ' + replay.stderr.trim() : ''})`);
  const expected = text.match(/expect controller\.isAsleep == (\w+)/)[1];
  check(String(end_.asleep) === expected, `the end checked is the page's (asleep ${end_.asleep})`);
  if (process.env.DUSKWELL_E2E_SHOTS) {
    writeFileSync(join(process.env.DUSKWELL_E2E_SHOTS, 'session.scenario'), text);
    writeFileSync(join(process.env.DUSKWELL_E2E_SHOTS, 'session-page.png'), Buffer.from(shownAtSave.split(',')[1], 'base64'));
    writeFileSync(join(process.env.DUSKWELL_E2E_SHOTS, 'session-run.png'), readFileSync(last));
  }
  const difference = await frameDifference(page, last, shownAtSave);
  check(difference < kSameFrame, `the replay's last frame is the page's (mean difference ${difference.toFixed(2)})`);
}

try {
  browser = await chromium.launch({
    executablePath: browserPath, headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await played(page);
  await recorded(page);
  check(errors.length === 0, 'the page ran without errors' + (errors.length ? `: ${errors.join('; ')}` : ''));
} catch (e) {
  failed = true;
  console.error('not ok - ' + (e?.stack ?? e));
} finally {
  await browser?.close().catch(() => {});
  for (const server of servers)
    if (server.exitCode === null) {
      server.kill('SIGTERM');
      await new Promise((r) => { server.once('exit', r); setTimeout(r, 5000); });
    }
  rmSync(folder, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
