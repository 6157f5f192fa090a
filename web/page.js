// The page around the game: the loading bar, the stored-settings folder kept in IndexedDB,
// sound and full screen from the first touch, and window.wayfarer, the hook through which a test
// (or a curious player's console) reads the running game.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const progress = document.getElementById("progress");
  const status = document.getElementById("status");
  const problem = document.getElementById("problem");
  const dataDir = "/data";
  const traceFile = "/trace.jsonl";
  const started = performance.now();
  let firstFrameMs = null;
  let ended = null;

  function fail(text) {
    problem.textContent = text;
    problem.hidden = false;
  }

  // What the game needs of the browser: WebGL 2, and WebAssembly with tail calls (the game's
  // routines jump between coroutines with them).
  function missingFeature() {
    if (typeof WebAssembly !== "object") return "WebAssembly";
    // (module (func $f (return_call $f)))
    const tailCall = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0,
                                     10, 6, 1, 4, 0, 18, 0, 11]);
    if (!WebAssembly.validate(tailCall)) return "WebAssembly tail calls";
    if (!document.createElement("canvas").getContext("webgl2")) return "WebGL 2";
    return null;
  }

  // ?trace writes the game's trace to /trace.jsonl (read it with wayfarer.trace()); each
  // ?watch=PATH adds a watched value to it; ?scene=N starts at that build index.
  function programArguments() {
    const query = new URLSearchParams(location.search);
    const args = ["--game", "/content/game.json", "--font", "/fonts/DejaVuSans.ttf", "--data-dir", dataDir,
                  "--size", Math.max(1, innerWidth) + "x" + Math.max(1, innerHeight)];
    if (query.has("trace")) args.push("--trace", traceFile);
    for (const w of query.getAll("watch")) args.push("--watch", w);
    if (query.has("scene")) args.push("--scene", query.get("scene"));
    return args;
  }

  function showProgress(fraction, text) {
    progress.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
    if (text !== undefined) status.textContent = text;
  }

  // The first touch (or click, or key) may start sound and go full screen: browsers allow both
  // only in answer to the player. Sound is tried on every touch until it runs, as SDL may open
  // its audio device after the first one.
  function onPlayerGesture(e) {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== "running") audio.resume().catch(() => {});
    if (e.type === "touchstart" && !onPlayerGesture.triedFullScreen) {
      onPlayerGesture.triedFullScreen = true;
      const root = document.documentElement;
      if (root.requestFullscreen && !document.fullscreenElement) {
        root.requestFullscreen({navigationUI: "hide"})
          .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
          .catch(() => {});  // not every browser lets a page go full screen or turn itself
      }
    }
  }
  // A script error before the first frame would leave the loading bar standing for ever.
  window.addEventListener("error", (e) => {
    if (firstFrameMs === null) fail("The game could not start: " + (e.message || e.type));
  });
  for (const type of ["touchstart", "pointerdown", "keydown"])
    window.addEventListener(type, onPlayerGesture, {capture: true, passive: true});
  // The page itself never scrolls or zooms under the fingers.
  document.addEventListener("touchmove", (e) => e.preventDefault(), {passive: false});
  document.addEventListener("contextmenu", (e) => e.preventDefault());


  const missing = missingFeature();
  if (missing) {
    fail("This browser cannot run Wayfarer: it lacks " + missing + ". " +
         "Use Chrome or Edge 112, Firefox 121 or Safari 18.2 (or newer).");
  }

  window.Module = {
    canvas: canvas,
    arguments: programArguments(),
    noInitialRun: !!missing,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // Emscripten reports the content download as "Downloading data... (done/total)".
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) showProgress(Number(m[1]) / Number(m[2]), "Loading the game…");
      else if (text) status.textContent = "Starting…";
    },
    preRun: [() => {
      // The stored settings live in IndexedDB between visits; they are read back before main().
      FS.mkdir(dataDir);
      FS.mount(IDBFS, {}, dataDir);
      addRunDependency("wayfarer-data");
      FS.syncfs(true, (err) => {
        if (err) console.warn("Wayfarer: the stored settings could not be read: " + err);
        removeRunDependency("wayfarer-data");
      });
    }],
    onFirstFrame: () => {
      firstFrameMs = performance.now() - started;
      showProgress(1);
      loading.classList.add("done");
      canvas.focus();
    },
    onGameEnded: (reason, message) => {
      ended = {reason: reason, message: message};
      if (reason === "error") fail("The game stopped: " + message);
    },
    onAbort: (what) => fail("The game stopped: " + what),
  };

  // A closing tab still copies whatever is in memory (every write is copied at once already).
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden" && window.FS && FS.syncfs) FS.syncfs(false, () => {});
  });

  function hook(name, types, args) {
    if (!Module.calledRun) return null;
    return JSON.parse(Module.ccall(name, "string", types || [], args || []));
  }

  // The page hook. Positions are CSS pixels of the page (as touches are given), from its top left.
  window.wayfarer = {
    /// {frame, scene, ended, frameTimeMs, screen: [w, h], audio: {device, voices, renderedFrames,
    /// audibleFrames}} of the running game, or null.
    state: () => hook("wf_hook_state"),
    /// How the run ended ({reason, message}), or null while it runs.
    ended: () => ended,
    /// Milliseconds from the page's start to the game's first frame, or null before it.
    firstFrameMs: () => firstFrameMs,
    /// The on-screen rectangle of a UI element of the running scene, {x, y, width, height}, or null.
    uiRect: (path) => {
      const r = hook("wf_hook_ui_rect", ["string"], [path]);
      if (!r) return null;
      const box = canvas.getBoundingClientRect();
      const sx = box.width / canvas.width, sy = box.height / canvas.height;
      return {x: box.left + r[0] * sx, y: box.top + r[1] * sy, width: r[2] * sx, height: r[3] * sy};
    },
    /// The trace lines written so far (with ?trace), parsed.
    trace: () => {
      if (!Module.calledRun || !FS.analyzePath(traceFile).exists) return [];
      return FS.readFile(traceFile, {encoding: "utf8"}).split("\n").filter(Boolean).map(JSON.parse);
    },
    devicePixelRatio: () => window.devicePixelRatio,
    canvasSize: () => [canvas.width, canvas.height],
  };
  window.wayfarerPage = {fail: fail};
})();
