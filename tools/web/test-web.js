// The web page in headless Chromium against the desktop build's headless runs of the same
// moments (tools/web/test-web.sh makes those and serves the page).
//
//   node test-web.js BASE_URL NATIVE_DIR OUT_DIR CHROMIUM
//
// NATIVE_DIR holds <name>.json results, <name>.png frames and settings-after-win.txt; the
// browser's come into OUT_DIR under the same names. Prints one line per check; the exit status
// is the number of checks that failed.
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');
const { readPng, differingPixels } = require('./frames');

const [base, nativeDir, outDir, executablePath] = process.argv.slice(2);
const cases = JSON.parse(fs.readFileSync(path.join(nativeDir, 'cases.json'), 'utf8'));

// Chromium needs these where it cannot reach the network (Playwright adds headless and
// sandbox settings of its own).
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

let failed = 0;
const report = (ok, what, detail) => {
  if (!ok) failed += 1;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
};

// Loads the page with these settings and waits for the run to end; the page's errors fail it.
async function runPage(page, query, timeout) {
  const errors = [];
  const onError = (e) => errors.push(e.message);
  page.on('pageerror', onError);
  const started = Date.now();
  await page.goto(`${base}/crumbtrail.html?${query}`);
  await page.waitForFunction(() => window.crumbtrailStatus !== undefined, null, { timeout });
  const run = await page.evaluate(() => ({ status: window.crumbtrailStatus, result: window.crumbtrailResult }));
  page.off('pageerror', onError);
  return { ...run, errors, ms: Date.now() - started };
}

async function main() {
  const browser = await chromium.launch({ executablePath, args });
  const view = { viewport: { width: 960, height: 640 }, deviceScaleFactor: 1 };
  let context = null;
  let page = null;
  // Each run starts with an empty profile, as each desktop run has a fresh progress folder.
  const freshPage = async () => {
    if (context) await context.close();
    context = await browser.newContext(view);
    page = await context.newPage();
    return page;
  };
  await freshPage();

  // Time to the first frame: from the start of the page's loading to the game's first frame.
  {
    await page.goto(`${base}/crumbtrail.html`);
    const ms = await page.waitForFunction(() => window.crumbtrailFirstFrame, null, { timeout: 60000 });
    console.log(`info first frame ${Math.round(await ms.jsonValue())} ms after the page began loading`);
  }

  // 1. Solutions played in the page give the desktop's result, byte for byte.
  for (const c of cases.replays) {
    const run = await runPage(await freshPage(), `level=${c.level}&replay=replays/${c.file}&fast=1`, 300000);
    const want = fs.readFileSync(path.join(nativeDir, `${c.name}.json`), 'utf8');
    fs.writeFileSync(path.join(outDir, `${c.name}.json`), run.result || '');
    const same = run.status === 0 && run.errors.length === 0 && run.result === want;
    report(same, `replay ${c.level} result`, same ? `${run.ms} ms` :
      `status ${run.status}, errors ${JSON.stringify(run.errors)}, see ${outDir}/${c.name}.json`);
  }

  // 2. Frames of the same moment, as the browser shows the canvas. Drawn in software, as the
  // desktop's headless runs draw, each pixel is within a small tolerance (the fonts are
  // rasterised by the same code, the browser's canvas may round a colour); through WebGL,
  // edges of moved and scaled pictures fall a little differently, so a pixel may match a
  // neighbour instead and a few may differ (a missing or misplaced picture is far more).
  const checkFrame = (name, file) => {
    const want = readPng(path.join(nativeDir, `${name}.png`));
    for (const [drawing, tolerance, nearby, share] of [['software', 4, false, 0.001], ['webgl', 32, true, 0.01]]) {
      const got = readPng(path.join(outDir, `${name}-${drawing}.png`));
      if (got.width !== want.width || got.height !== want.height) {
        report(false, `frame ${name} (${drawing})`, `${got.width}x${got.height} in the browser, ${want.width}x${want.height} on the desktop`);
        continue;
      }
      const off = differingPixels(want, got, tolerance, nearby);
      const total = want.width * want.height;
      report(off <= share * total, `frame ${name} (${drawing})`, `${off} of ${total} pixels differ by more than ${tolerance}`);
    }
  };
  const shoot = async (name, query) => {
    for (const drawing of ['software', 'webgl']) {
      const run = await runPage(await freshPage(), `${query}${drawing === 'software' ? '&renderer=software' : ''}`, 120000);
      await page.screenshot({ path: path.join(outDir, `${name}-${drawing}.png`) });
      if (run.status !== 0 || run.errors.length) report(false, `frame ${name} (${drawing})`, `status ${run.status}, errors ${JSON.stringify(run.errors)}`);
    }
    checkFrame(name);
  };
  for (const s of cases.frames) {
    await shoot(s.name, `${s.level ? `level=${s.level}&` : ''}replay=replays/empty.replay&frames=${s.frames}&fast=1`);
  }

  // 3. A win is kept over a reload: the page loaded again reads the progress back from the
  // browser's storage before the game starts, keeps the level's stars and score as the
  // desktop stores them, and the tutorial's level grid shows the stars won.
  const c = cases.replays[0];
  const grid = cases.grid;
  const starsOf = (text) => (text || '').split('\n').filter((line) => /^World_\d+_lv/.test(line)).sort().join('\n');
  const want = starsOf(fs.readFileSync(path.join(nativeDir, 'settings-after-win.txt'), 'utf8'));
  for (const drawing of ['software', 'webgl']) {
    const won = await runPage(await freshPage(), `level=${c.level}&replay=replays/${c.file}&fast=1`, 300000);
    await page.waitForFunction(() => window.crumbtrailStored > 0 && !window.crumbtrailStoring, null, { timeout: 30000 });
    const run = await runPage(page, `replay=replays/${grid.file}&frames=${grid.frames}&fast=1` +
      (drawing === 'software' ? '&renderer=software' : ''), 120000);
    await page.screenshot({ path: path.join(outDir, `${grid.name}-${drawing}.png`) });
    const kept = await page.evaluate(() => {
      try { return FS.readFile('/save/settings.txt', { encoding: 'utf8' }); } catch (e) { return null; }
    });
    fs.writeFileSync(path.join(outDir, `settings-after-reload-${drawing}.txt`), kept || '');
    const ok = won.status === 0 && run.status === 0 && run.errors.length === 0 && want !== '' && starsOf(kept) === want;
    report(ok, `stars kept over a reload (${drawing})`, ok ? want.replace(/\n/g, ' ') : `the page read ${JSON.stringify(kept)}`);
  }
  checkFrame(grid.name);

  // 4. Fast play at the page's own pace (no fast=1): the same result, and the steps of fast
  // play drawn one of each group.
  {
    const c = cases.fastPlay;
    const run = await runPage(await freshPage(), `level=${c.level}&replay=replays/${c.file}`, 120000);
    const want = fs.readFileSync(path.join(nativeDir, `${c.name}.json`), 'utf8');
    fs.writeFileSync(path.join(outDir, `${c.name}.json`), run.result || '');
    const [stepped, drawn] = await page.evaluate(() => [window.crumbtrailSteppedFrames, window.crumbtrailDrawnFrames]);
    const same = run.status === 0 && run.errors.length === 0 && run.result === want;
    report(same && drawn > 0 && drawn < 0.9 * stepped, `fast play ${c.level} in the page`,
      `${drawn} of ${stepped} frames drawn, ${run.ms} ms` + (same ? '' : `; status ${run.status}, errors ${JSON.stringify(run.errors)}, see ${outDir}/${c.name}.json`));
  }

  // 5. A browser without WebAssembly gets the page's message, not a blank page.
  {
    const bare = await browser.newContext(view);
    await bare.addInitScript(() => { delete window.WebAssembly; });
    const plain = await bare.newPage();
    await plain.goto(`${base}/crumbtrail.html`);
    await plain.waitForFunction(() => window.crumbtrailStatus !== undefined, null, { timeout: 30000 });
    const [status, text] = await plain.evaluate(() => [window.crumbtrailStatus, document.getElementById('message').textContent]);
    report(status === 'no-webassembly' && /WebAssembly/.test(text), 'no WebAssembly: the page says so', text);
    await bare.close();
  }

  await browser.close();
  return failed;
}

main().then((count) => process.exit(count), (error) => {
  console.log(`FAIL ${error.stack || error}`);
  process.exit(100);
});
