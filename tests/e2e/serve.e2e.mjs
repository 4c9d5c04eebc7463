// The phone in the browser, end to end: `duskwell serve` on a free loopback port, its page in
// headless Chromium. Plugs in, asks for sleep and sees the nightstand face in the streamed
// frame, lets it fade and taps it awake, sends a notification and drags it into the quick
// reply, toggles a setting and resprings. Prints the click-to-frame latency measured in the
// page. Exit 77 (skipped) when chromium is not on PATH.
//   node serve.e2e.mjs PATH-TO-DUSKWELL
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { createRequire } from 'node:module';

const SKIP = 77;

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    if (!dir) continue;
    const candidate = join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

const duskwell = process.argv[2];
if (!duskwell) {
  console.error('usage: node serve.e2e.mjs PATH-TO-DUSKWELL');
  process.exit(2);
}
const browserPath = onPath('chromium');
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

const device = mkdtempSync(join(tmpdir(), 'duskwell-e2e-'));
let server;
let browser;
let failed = false;

// DUSKWELL_E2E_SHOTS=DIR keeps a picture of the page at each check, to see what it saw.
const shots = process.env.DUSKWELL_E2E_SHOTS;
let currentPage;
let shotNumber = 0;

async function check(condition, message) {
  if (shots && currentPage) await currentPage.screenshot({ path: join(shots, `${String(++shotNumber).padStart(2, '0')}.png`) });
  if (!condition) throw new Error(message);
  console.log('ok - ' + message);
}

async function startServer() {
  // A zone nine hours from UTC all year, so the read-out's time is seen to be the phone's own.
  server = spawn(duskwell, ['serve', '--port', '0', '--device', device, '--timezone', 'Asia/Tokyo'],
                 { stdio: ['ignore', 'pipe', 'pipe'] });
  server.stderr.on('data', (d) => process.stderr.write(d));
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('serve printed no address within 20 s')), 20000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve(m[0]);
      }
    });
    server.on('exit', (code) => reject(new Error(`serve exited early (${code})`)));
  });
}

const state = (page) => page.evaluate(() => window.duskwell.state);

async function waitForState(page, predicate, what, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (s && predicate(s)) return s;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; the read-out says ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}

const pageTime = (page) => page.evaluate(() => performance.now());

// Waits until a frame has arrived after `since` (page time) and then none for `quiet` ms: the
// screen shows the change and is still.
async function waitForStill(page, { since = 0, quiet = 400, timeout = 10000 } = {}) {
  await page.waitForFunction(
    ([s, q]) => {
      const m = window.duskwell.metrics;
      return m.frames > 0 && m.lastFrameAt > s && performance.now() - m.lastFrameAt > q;
    },
    [since, quiet],
    { timeout, polling: 50 },
  );
}

// Brightness (0 to 255) of a rectangle of screen points in the frame the page shows, and the
// share of its pixels that are lit.
const brightness = (page, x, y, w, h) => page.evaluate(([a, b, c, d]) => window.duskwell.brightness(a, b, c, d), [x, y, w, h]);
const litShare = (page, [x, y, w, h]) => page.evaluate(([a, b, c, d]) => window.duskwell.litShare(a, b, c, d, 40), [x, y, w, h]);
// Where the nightstand's clock and date stand on an iPhone X screen, in points.
const clockArea = [40, 250, 295, 150];

async function screenPoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  const screen = await page.evaluate(() => window.duskwell.screen);
  return { x: box.x + (x / screen.width) * box.width, y: box.y + (y / screen.height) * box.height };
}

async function drag(page, from, dy, steps = 12) {
  const start = await screenPoint(page, from.x, from.y);
  const end = await screenPoint(page, from.x, from.y + dy);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; ++i) {
    await page.mouse.move(start.x, start.y + ((end.y - start.y) * i) / steps);
    await page.waitForTimeout(16);
  }
  await page.mouse.up();
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

async function main() {
  const url = await startServer();
  browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  currentPage = page;
  const external = [];
  page.on('request', (r) => { if (!r.url().startsWith(url) && !r.url().startsWith('data:')) external.push(r.url()); });
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  const unanswered = [];
  page.on('response', (r) => { if (r.status() >= 400) unanswered.push(`${r.status()} ${r.url()}`); });
  await page.goto(url);
  await page.waitForFunction(() => window.duskwell.metrics.frames > 0 && window.duskwell.state, null, { timeout: 15000 });
  await check(true, 'the page shows the streamed screen and the read-out');
  const first = await state(page);
  const shownDate = await page.locator('dd[data-key=date]').textContent();
  const tokyoHour = (new Date(first.date * 1000).getUTCHours() + 9) % 24;
  await check(shownDate.endsWith(' Asia/Tokyo') && Number(shownDate.slice(11, 13)) === tokyoHour,
              `the read-out shows the time in the phone's zone (${shownDate})`);
  await check(await page.locator('dd[data-key=pending]').textContent() === 'none', 'an empty pending list reads "none"');

  // Click to frame: a host alert shown and dismissed, each click on a still screen.
  for (let i = 0; i < 10; ++i) {
    for (const button of ['#show-alert', '#dismiss-alert']) {
      await waitForStill(page);
      const before = (await page.evaluate(() => window.duskwell.metrics.latencies.length));
      await page.click(button);
      await page.waitForFunction((n) => window.duskwell.metrics.latencies.length > n, before, { timeout: 5000 });
    }
  }
  const clicks = (await page.evaluate(() => window.duskwell.metrics.latencies)).map((l) => l.ms);

  await waitForStill(page);
  const lockScreen = await brightness(page, 0, 0, 375, 812);

  await page.check('input[name=power][value=charging]');
  await waitForState(page, (s) => s.batteryState === 2, 'charging');
  await check(true, 'plugged in');
  // The charging animation plays, then the lock screen returns.
  await waitForState(page, (s) => s.animating === false && s.asleep === false, 'the charging animation to end');

  let since = await pageTime(page);
  await page.click('#sleep');
  await waitForState(page, (s) => s.asleep === true && s.fadeTimer === true, 'the nightstand');
  await waitForStill(page, { since });
  const face = await brightness(page, 0, 0, 375, 812);
  const clockLit = await litShare(page, clockArea);
  await check(face < lockScreen / 4, `the nightstand face is dark (mean ${face.toFixed(1)}, the lock screen's ${lockScreen.toFixed(1)})`);
  await check(clockLit > 0.02, `its clock shows (${(clockLit * 100).toFixed(1)} % of the clock's area lit)`);

  // Ten seconds of the phone's time at 10x: the fade timer fires and the face fades out.
  since = await pageTime(page);
  await page.check('input[name=speed][value="10"]');
  await waitForState(page, (s) => s.fadeTimer === false, 'the fade timer');
  await page.check('input[name=speed][value="1"]');
  await waitForStill(page, { since });
  const fadedLit = await litShare(page, clockArea);
  await check(fadedLit < clockLit / 10, `the face faded to black (${(fadedLit * 100).toFixed(1)} % lit)`);

  const tap = await screenPoint(page, 187, 600);
  since = await pageTime(page);
  await page.mouse.click(tap.x, tap.y);
  await waitForState(page, (s) => s.fadeTimer === true && s.displayOff === false, 'the tap to bring the face back');
  await waitForStill(page, { since });
  const wokenLit = await litShare(page, clockArea);
  await check(wokenLit > clockLit / 2, `a tap brings the dim face back (${(wokenLit * 100).toFixed(1)} % lit)`);

  // The quick look presents the notification for a few seconds: drag it up meanwhile.
  const framesBefore = await page.evaluate(() => window.duskwell.metrics.frames);
  await page.click('#send-notification');
  await page.waitForFunction((n) => window.duskwell.metrics.frames > n, framesBefore);
  await waitForStill(page, { quiet: 300 });
  await drag(page, { x: 187, y: 450 }, -100);
  await waitForState(page, (s) => s.quickReply === true, 'the quick reply');
  await check(true, 'the notification dragged up shows the quick reply');

  const hours = page.locator('input[data-key="hours"]');
  const wasOn = await hours.isChecked();
  const [stored] = await Promise.all([
    page.waitForResponse((r) => r.url() === url + 'settings' && r.request().method() === 'POST'),
    hours.click(),
  ]);
  await check(stored.status() === 204, `"24-Hour Format" switched through the pane (${stored.status()})`);
  const file = readFileSync(join(device, 'var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist'));
  await check(file.includes('hours'), 'the switch wrote the preference file');
  const shown = await (await page.request.get(url + 'settings')).json();
  const row = shown.sections.flatMap((s) => s.rows).find((r) => r.key === 'hours');
  await check(row.value === !wasOn, `the pane shows "24-Hour Format" ${row.value}`);
  await page.click('#respring');
  const after = await waitForState(page, (s) => s.relaunches === 1, 'the respring');
  await check(after.asleep === false, 'Respring restarted SpringBoard');

  await check(pageErrors.length === 0, 'the page ran without errors' + (pageErrors.length ? `: ${pageErrors.join('; ')}` : ''));
  await check(external.length === 0, 'the page fetched nothing from elsewhere' + (external.length ? `: ${external.join(', ')}` : ''));
  await check(unanswered.length === 0, 'every request of the page was answered' +
              (unanswered.length ? `: ${unanswered.join(', ')}` : ''));
  const sorted = [...clicks].sort((a, b) => a - b);
  console.log(`click-to-frame: median ${median(clicks).toFixed(1)} ms over ${clicks.length} clicks ` +
              `(min ${sorted[0].toFixed(1)}, max ${sorted[sorted.length - 1].toFixed(1)})`);
}

// The night report of a run, opened from its file: the page runs without errors, fetches
// nothing, and draws the timeline's lanes and the heat map.
async function reportPage() {
  const dir = mkdtempSync(join(tmpdir(), 'duskwell-e2e-report-'));
  try {
    const scenario = join(dir, 'night.scenario');
    writeFileSync(scenario, 'battery charging 0.6\nboot\nat 1 sleep\nat 20 tap 187 600\nat 40 notify com.example.mail "Hi" "Mail" "Hello" id m1\nat 60 unplug\n');
    const run = spawnSync(duskwell, ['run', '--quiet', scenario, '--report', join(dir, 'night.html')], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`the report's run failed (${run.status}): ${run.stderr}`);
    const page = await browser.newPage({ viewport: { width: 1280, height: 1600 } });
    currentPage = page;
    const errors = [];
    const fetched = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:')) fetched.push(r.url()); });
    await page.goto('file://' + join(dir, 'night.html'));
    const drawn = await page.evaluate(() => {
      const heat = document.getElementById('heatmap');
      return {
        lanes: document.querySelectorAll('#timeline rect').length,
        events: [...document.querySelectorAll('#timeline title')].filter((t) => t.textContent.includes('sleep')).length,
        heat: heat.complete && heat.naturalWidth > 0 ? heat.naturalWidth : 0,
      };
    });
    const box = await page.locator('#timeline').boundingBox();
    await page.mouse.move(box.x + box.width * 0.5, box.y + 40);
    // A fade's frame is shown as its two pictures blended in the page, once they are read.
    const hoverShown = () => page.waitForFunction(() => (document.querySelector('#hover img')?.naturalWidth ?? 0) > 0, null, { timeout: 5000 })
      .then(() => page.evaluate(() => document.querySelector('#hover img').naturalWidth), () => 0);
    const hover = await hoverShown();
    const fadeAt = await page.evaluate(() => {
      const s = data.shown.find((x) => typeof data.thumbnails[x[3]] !== 'string');
      if (s) showAt((s[0] + s[1]) / 2);
      return s ? s[0] : -1;
    });
    const fadeHover = fadeAt >= 0 ? await hoverShown() : 0;
    // The timeline's times past the first hour keep the hour below a second, and a tick summed
    // a little short of a minute is that minute.
    const labels = await page.evaluate(() => [label(3660.2, 0.2, true), label(59.2, 0.2, false), label(119.99999999, 1, false)]);
    const labelsRight = labels.join(' ') === '1:01:00.20 0:59.20 0:02:00';
    await check(errors.length === 0 && fetched.length === 0 && drawn.lanes > 20 && drawn.events > 0 && drawn.heat > 0 && hover > 0 && fadeHover > 0 && labelsRight,
                `the night report draws its timeline (${drawn.lanes} shapes, times ${labels.join(', ')}) and heat map (${drawn.heat} px wide), ` +
                `shows the frame on hover (${hover} px wide; a fade's frame at ${fadeAt} s, ${fadeHover} px), with no error ` +
                `(${errors.join('; ') || 'none'}) and nothing fetched (${fetched.join(', ') || 'none'})`);
    await page.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

try {
  await main();
  await reportPage();
} catch (e) {
  failed = true;
  console.error('not ok - ' + (e?.stack ?? e));
} finally {
  await browser?.close().catch(() => {});
  if (server && server.exitCode === null) {
    server.kill('SIGTERM');
    await new Promise((r) => { server.once('exit', r); setTimeout(r, 5000); });
  }
  rmSync(device, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
