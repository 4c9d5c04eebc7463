// The played scenario in the page, timed: `duskwell serve --scenario` on the 8-hour night of
// bench/night.scenario, its page in headless Chromium (playwright-core from tests/e2e). Prints
//   scrub: the time from a jump to an instant to its frame drawn, over jumps back and forth
//     across the whole night (median and worst);
//   play: how late each frame is drawn, playing at 1x, after the moment its instant was due;
//   live: the live page's click-to-frame latency (a host alert shown and dismissed), which
//     playing may add no more than.
// Exits 77 without chromium or playwright-core.
//   node bench/serve_scenario.mjs PATH-TO-DUSKWELL
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const duskwell = process.argv[2];
const browserPath = (process.env.PATH ?? '').split(delimiter).map((d) => join(d, 'chromium')).find((p) => {
  try { accessSync(p, constants.X_OK); return true; } catch { return false; }
});
let chromium;
try {
  ({ chromium } = createRequire(join(here, '../tests/e2e/package.json'))('playwright-core'));
} catch {
  chromium = null;
}
if (!duskwell || !browserPath || !chromium) {
  console.log('skipped: needs PATH-TO-DUSKWELL, chromium on PATH and playwright-core (scripts/setup.sh)');
  process.exit(77);
}

const folder = mkdtempSync(join(tmpdir(), 'duskwell-bench-'));
const night = fileURLToPath(new URL('night.scenario', import.meta.url)); // the benchmarks' night

const servers = [];
function serve(args) {
  const server = spawn(duskwell, ['serve', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(server);
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('serve printed no address within 60 s')), 60000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) { clearTimeout(timer); resolve(m[0]); }
    });
    server.on('exit', (code) => reject(new Error(`serve exited early (${code})`)));
  });
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const latencies = (page) => page.evaluate(() => window.duskwell.metrics.latencies.length);

let browser;
try {
  browser = await chromium.launch({ executablePath: browserPath, headless: true, args: ['--disable-gpu'] });
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(await serve(['--scenario', night]));
  await page.waitForFunction(() => window.duskwell.player.timeline && window.duskwell.metrics.frames > 0, null, { timeout: 30000 });

  // Jumps back and forth over the night, far and near, each from a still player.
  const duration = await page.evaluate(() => window.duskwell.player.duration);
  const instants = [];
  let x = 12345;
  for (let i = 0; i < 24; ++i) {
    x = (x * 1103515245 + 12345) % 2147483648;
    instants.push(Math.round((x / 2147483648) * duration * 1000) / 1000);
  }
  instants.push(duration - 0.5, 2, duration - 2, 0.5);
  const scrubs = [];
  for (const t of instants) {
    const before = await latencies(page);
    await page.evaluate((time) => window.duskwell.seek(time), t);
    await page.waitForFunction((n) => window.duskwell.metrics.latencies.length > n, before, { timeout: 10000 });
    const last = await page.evaluate(() => window.duskwell.metrics.latencies.at(-1));
    if (Math.abs(last.time - t) > 1e-6) throw new Error(`a jump to ${t} s showed ${last.time} s`);
    scrubs.push(last.ms);
    await page.waitForTimeout(60);
  }

  // Playing at 1x from 5 s before a tap, through the wake and its animation.
  await page.evaluate(() => window.duskwell.seek(5395));
  await page.waitForFunction(() => window.duskwell.state?.time === 5395, null, { timeout: 10000 });
  await page.waitForTimeout(300);
  await page.evaluate(() => { window.duskwell.metrics.playLags.length = 0; });
  await page.click('#play');
  await page.waitForTimeout(8000);
  await page.click('#play');
  const lags = await page.evaluate(() => window.duskwell.metrics.playLags);

  // The live page's click-to-frame, as the browser test measures it.
  const live = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await live.goto(await serve(['--device', join(folder, 'device')]));
  await live.waitForFunction(() => window.duskwell.metrics.frames > 0, null, { timeout: 20000 });
  const clicks = [];
  for (let i = 0; i < 10; ++i)
    for (const button of ['#show-alert', '#dismiss-alert']) {
      await live.waitForTimeout(400);
      const before = await latencies(live);
      await live.click(button);
      await live.waitForFunction((n) => window.duskwell.metrics.latencies.length > n, before, { timeout: 5000 });
      clicks.push(await live.evaluate(() => window.duskwell.metrics.latencies.at(-1).ms));
    }

  console.log(`scrub: median ${median(scrubs).toFixed(1)} ms, worst ${Math.max(...scrubs).toFixed(1)} ms over ${scrubs.length} jumps`);
  console.log(`play: median ${median(lags).toFixed(1)} ms late over ${lags.length} frames at 1x`);
  console.log(`live: median ${median(clicks).toFixed(1)} ms click-to-frame over ${clicks.length} clicks`);
} catch (e) {
  console.error('serve_scenario: ' + (e?.stack ?? e));
  process.exitCode = 1;
} finally {
  await browser?.close().catch(() => {});
  for (const s of servers) if (s.exitCode === null) s.kill('SIGTERM');
  await new Promise((r) => setTimeout(r, 1500));
  rmSync(folder, { recursive: true, force: true });
}
