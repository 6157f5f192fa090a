// The browser build played as on a phone: headless Chromium with touch emulation, fingers sent as
// touch events (SDL receives them as fingers). Every wait is on the game itself, through the page
// hook (web/page.js's window.wayfarer): its frame count, scene and trace, never a fixed sleep.
//
//   WF_WEB_SITE   the built page (default build/web)      WF_CHROMIUM   the browser (/usr/bin/chromium)
//   WF_WEB_SHOTS  where the screenshots go (default build/web-test)
import {after, before, describe, test} from "node:test";
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {chromium} from "playwright-core";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.WF_WEB_SITE || path.join(repo, "build/web");
const shots = process.env.WF_WEB_SHOTS || path.join(repo, "build/web-test");
const browserPath = process.env.WF_CHROMIUM || "/usr/bin/chromium";

// Software WebGL on a small machine is slow: every wait is generous, and none is a sleep.
const kLoad = 240_000;
const kPlay = 120_000;

const kPosition = "Player/Transform/position";
const kVolume = "Volume/Slider/value";
const kStandHeight = 1.08;  // the capsule resting on the ground

let server, browser, page, cdp;
const pageErrors = [];

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(repo, "web/serve.mjs"), "--root", site, "--port", "0"],
                        {stdio: ["ignore", "pipe", "inherit"]});
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error(`the page server stopped (exit code ${code})`)));
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (text) => {
      const m = /serving (http:\/\/\S+)/.exec(text);
      if (m) resolve({child, url: m[1]});
    });
  });
}

const state = () => page.evaluate(() => wayfarer.state());
const trace = () => page.evaluate(() => wayfarer.trace());

/// Waits for `fn(hook)` (run in the page, given window.wayfarer) to be truthy; returns its value.
async function until(what, fn, arg, timeout = kPlay) {
  try {
    const handle = await page.waitForFunction(fn, arg, {timeout, polling: 50});
    return await handle.jsonValue();
  } catch (e) {
    const s = await state().catch(() => null);
    throw new Error(`waiting for ${what}: ${e.message.split("\n")[0]} (game: ${JSON.stringify(s)}; ` +
                    `page errors: ${JSON.stringify(pageErrors)})`);
  }
}

/// Waits until the game has run `n` more frames.
async function frames(n) {
  const from = (await state()).frame;
  await until(`${n} frames`, ([f]) => wayfarer.state().frame >= f, [from + n]);
}

/// The last value of a watch in the trace, or undefined.
function lastWatch(lines, watch) {
  let v;
  for (const l of lines) if (l.event === "watch" && l.watch === watch) v = l.value;
  return v;
}

async function loadPage(query) {
  // No finger of an earlier (failed) step stays down across the load.
  if (fingersDown.size) await touch("touchEnd", []);
  await page.goto(new URL("index.html" + query, server.url).href);
  await until("the first frame", () => wayfarer.firstFrameMs() !== null, null, kLoad);
}

async function centre(name) {
  const r = await until(`the UI element "${name}"`, ([n]) => wayfarer.uiRect(n), [name]);
  return {x: r.x + r.width / 2, y: r.y + r.height / 2};
}

// Chromium's touch events: touchStart and touchMove list every finger down (a new id presses),
// touchEnd lists the fingers let go, or none for all of them.
const fingersDown = new Set();
async function touch(type, points) {
  const touchPoints = points.map((p, i) => ({x: p.x, y: p.y, id: p.id ?? i}));
  await cdp.send("Input.dispatchTouchEvent", {type, touchPoints});
  if (type === "touchEnd" && !touchPoints.length) fingersDown.clear();
  for (const p of touchPoints) type === "touchEnd" ? fingersDown.delete(p.id) : fingersDown.add(p.id);
}

/// A finger down on `at` for a few frames, then up: as a player taps.
async function tap(at) {
  await touch("touchStart", [at]);
  await frames(3);
  await touch("touchEnd", []);
}

async function waitForScene(index) {
  await until(`scene ${index}`, ([i]) => { const s = wayfarer.state(); return s && s.scene === i; }, [index]);
}

const query = "?trace&watch=" + encodeURIComponent(kPosition) + "&watch=" + encodeURIComponent(kVolume);

describe("the browser build on a touch phone", () => {
  before(async () => {
    assert.ok(fs.existsSync(path.join(site, "wayfarer.wasm")), `${site} has no build: run scripts/build-web`);
    fs.mkdirSync(shots, {recursive: true});
    server = await startServer();
    browser = await chromium.launch({
      executablePath: browserPath,
      headless: true,
      // WebGL 2 on the CPU: no GPU here, and headless Chromium allows SwiftShader only when asked.
      args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
    });
    // A phone held sideways; one context keeps its IndexedDB across the reload.
    const context = await browser.newContext({viewport: {width: 800, height: 400}, deviceScaleFactor: 2,
                                              hasTouch: true, isMobile: true});
    page = await context.newPage();
    page.on("pageerror", (e) => pageErrors.push(e.message));
    page.on("console", (m) => { if (m.type() === "error") pageErrors.push(m.text()); });
    cdp = await context.newCDPSession(page);
  });

  after(async () => {
    await browser?.close();
    server?.child.removeAllListeners("exit");
    server?.child.kill();
  });

  test("the menu comes up full screen at the device's pixel ratio", async (t) => {
    await loadPage(query);
    await waitForScene(0);
    const [w, h] = await page.evaluate(() => wayfarer.canvasSize());
    assert.deepEqual([w, h], [1600, 800], "the canvas is the page's size times the pixel ratio");
    assert.deepEqual((await state()).screen, [1600, 800], "the game's screen is the canvas");
    t.diagnostic(`first frame of the menu after ${Math.round(await page.evaluate(() => wayfarer.firstFrameMs()))} ms`);
    await page.screenshot({path: path.join(shots, "menu.png")});
  });

  // (Headless Chromium lets sound start without a touch, so this sees the sound run, not what
  // started it.)
  test("the volume slider follows a finger and is stored, with the sound running", async () => {
    const track = await until("the volume slider", () => wayfarer.uiRect("Volume"));
    const y = track.y + track.height / 2;
    await touch("touchStart", [{x: track.x + track.width - 4, y}]);
    await frames(2);
    await touch("touchMove", [{x: track.x + track.width * 0.3, y}]);
    await frames(2);
    await touch("touchEnd", []);
    const volume = await until("the stored volume", ([key]) => {
      const lines = wayfarer.trace().filter((l) => l.event === "store" && l.key === key);
      return lines.length ? lines[lines.length - 1].value : null;
    }, ["SliderSound"]);
    assert.ok(volume > 0.1 && volume < 0.5, `volume ${volume}`);
    await until("the sound running", () => Module.SDL2?.audioContext?.state === "running");
    // The device pulls the game's mix.
    const pulled = (await state()).audio.renderedFrames;
    await until("the device mixing", ([n]) => wayfarer.state().audio.renderedFrames > n, [pulled]);
    assert.equal(lastWatch(await trace(), kVolume), volume);
  });

  test("New game opens the training ground", async () => {
    await tap(await centre("New game"));
    await waitForScene(1);
    const stored = (await trace()).filter((l) => l.event === "store").map((l) => `${l.key}=${l.value}`);
    assert.ok(stored.includes("CurrentLevel=1"), stored.join(", "));
  });

  test("the joystick walks the player, and a second finger jumps meanwhile", async (t) => {
    const stick = await centre("Joystick");
    const jump = await centre("Jump Button");
    const start = await until("the player", ([w]) => {
      const lines = wayfarer.trace();
      let v = null;
      for (const l of lines) if (l.event === "watch" && l.watch === w) v = l.value;
      return v;
    }, [kPosition]);
    assert.ok(Math.abs(start[1] - kStandHeight) < 0.05, `the player stands at ${start}`);
    // Standing still the ground is silent; its footsteps (Vorbis in this package) must reach the device.
    const quiet = (await state()).audio;
    const clock = () => page.evaluate(() => [wayfarer.state().frame, performance.now()]);
    const [frame0, ms0] = await clock();
    assert.equal(quiet.device, "sdl", "the game plays through the browser's audio");

    // Straight up the screen, beyond the stick's reach: full speed forward.
    const forward = {x: stick.x, y: stick.y - 60};
    await touch("touchStart", [{...stick, id: 0}]);
    await frames(2);
    await touch("touchMove", [{...forward, id: 0}]);
    const walked = ([w, z0]) => {
      let v = null;
      for (const l of wayfarer.trace()) if (l.event === "watch" && l.watch === w) v = l.value;
      return v && v[2] > z0 ? v : null;
    };
    await until("the player walking forward", walked, [kPosition, start[2] + 1.5]);

    // The stick stays held while another finger taps Jump.
    await touch("touchStart", [{...forward, id: 0}, {...jump, id: 1}]);
    await frames(3);
    await touch("touchEnd", [{...jump, id: 1}]);
    const up = await until("the jump", ([w, y0]) => {
      for (const l of wayfarer.trace()) if (l.event === "watch" && l.watch === w && l.value?.[1] > y0) return l.value;
      return null;
    }, [kPosition, kStandHeight + 0.5]);
    const walkedOn = await until("the walk going on past the jump", walked, [kPosition, up[2] + 1]);
    await page.screenshot({path: path.join(shots, "training.png")});
    await touch("touchEnd", []);
    await until("the footsteps heard", ([n]) => wayfarer.state().audio.audibleFrames > n, [quiet.audibleFrames]);

    assert.ok(Math.abs(walkedOn[0] - start[0]) < 0.5, `straight ahead: ${start} to ${walkedOn}`);
    // The game's own time per frame, averaged over its last frames, and the frames the page drew
    // (the rasteriser's time counts there too).
    const [frame1, ms1] = await clock();
    t.diagnostic(`training ground: ${(await state()).frameTimeMs.toFixed(1)} ms of game time per frame, ` +
                 `${((frame1 - frame0) * 1000 / (ms1 - ms0)).toFixed(1)} frames per second`);
  });

  test("after a reload, the volume is as set and Continue goes to the stored level", async () => {
    const before = (await trace()).filter((l) => l.event === "store" && l.key === "SliderSound").pop().value;
    await loadPage(query);
    await waitForScene(0);
    await frames(3);  // the slider reads the store as it starts
    assert.equal(lastWatch(await trace(), kVolume), before);
    await tap(await centre("Continue"));
    await waitForScene(1);
    const stored = (await trace()).filter((l) => l.event === "store").map((l) => `${l.key}=${l.value}`);
    assert.deepEqual(stored, ["NewGame=1"]);
  });

  test("the page reported no errors", () => {
    assert.deepEqual(pageErrors, []);
  });
});
