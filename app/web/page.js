// The page's side of the browser build: the command line from the address's query, the store's
// folder on IndexedDB (loaded before the game starts, copied back after each commit that wrote),
// full screen and sound on the first touch, and the end of an autopilot run.
//
//   pellworth.html             the game
//   pellworth.html?autoplay    the autopilot plays the whole game (fixed steps, house ads closed
//                              at once) and, at its end, the last frame is sent to the server
//                              that served the page (POST /screenshot; ignored where there is none)
//   ?events                    the game's typed events as JSON lines on the console
//   ?scene=NAME                start in that scene (the build list's name or index)
//   ?log=LEVEL                 the log level (debug, info, warning, error)
//
// Module.pellworth.storedInt(key) reads the stored progress (-1: no such key), tapPoint(name)
// says where on the page (CSS pixels) a finger presses that button, position(name) is where an
// object stands in the world, audioState() is the sound's state (running once the first tap has
// resumed it).
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var query = new URLSearchParams(window.location.search);
  var autoplay = query.has('autoplay');
  var dataDir = '/data';
  var shotFile = '/autoplay.png';
  var startedAt = performance.now();

  function notice(text) {
    var el = document.getElementById('notice');
    if (!el) return;
    el.textContent = text;
    el.style.display = text ? 'block' : 'none';
  }
  function status(text) {
    var el = document.getElementById('status');
    if (el) el.style.display = text ? 'block' : 'none';
    if (el && text) el.textContent = text;
  }

  var args = [];
  if (autoplay) args.push('--autoplay', '--headless', '--screenshot', shotFile);
  if (query.get('log')) args.push('--log-level', query.get('log'));
  if (query.has('events')) args.push('--events', '-');
  if (query.get('scene')) args.push('--scene', query.get('scene'));
  Module.arguments = args;
  Module.canvas = document.getElementById('canvas');
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    if (/^error: /.test(text)) console.error(text); else console.warn(text);
  };
  Module.setStatus = function (text) { status(text); };

  // The store's folder is IndexedDB's copy; one copy back at a time, repeated when more came.
  // A copy can meet a file the store removed meanwhile (its journal, as it closes): it is tried
  // again before the player hears of it.
  var storage = { ok: false, busy: false, again: false, copies: 0, retries: 0 };
  Module.persistStore = function () {
    if (!storage.ok) return;
    if (storage.busy) { storage.again = true; return; }
    storage.busy = true;
    FS.syncfs(false, function (err) {
      storage.busy = false;
      if (err && storage.retries < 3) {
        storage.retries++;
        storage.again = true;
      } else if (err) {
        notice('Your progress cannot be saved in this browser (its storage refused the write). The game keeps trying.');
        console.error('error: pellworth: the browser storage refused the progress: ' + err);
      } else {
        storage.copies++;
        storage.retries = 0;
        if (storage.failed) notice('');
      }
      storage.failed = !!err && !storage.again;
      if (storage.again) { storage.again = false; Module.persistStore(); }
      else if (storage.waiting) { var w = storage.waiting; storage.waiting = null; w(); }
    });
  };
  function whenStored(done) {
    if (!storage.ok || (!storage.busy && !storage.again)) done(); else storage.waiting = done;
  }

  // Blocked site data, a private window that keeps none, an old browser: the game still plays,
  // and the player knows at once that this session's progress will not be there next time.
  function noStorage(why) {
    why = String(why).replace(/\.$/, '');
    notice('This browser does not let Pellworth keep your progress (' + why + '). ' +
           'You can play, but your progress is lost when the page closes.');
    console.warn('pellworth: no browser storage: ' + why);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = dataDir;
    ENV.PELLWORTH_SCENES = '/game/scenes';
    ENV.PELLWORTH_ASSETS = '/game/assets';
    FS.mkdir(dataDir);
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('IndexedDB is not available');
      FS.mount(IDBFS, {}, dataDir);
    } catch (e) {
      noStorage(e.message || String(e));
      return;
    }
    addRunDependency('pellworth-store');
    FS.syncfs(true, function (err) {
      if (err) {
        noStorage(err.message || String(err));
      } else {
        storage.ok = true;
        var found = false;
        try { found = FS.analyzePath(dataDir + '/pellworth/progress.db').exists; } catch (e) { found = false; }
        console.log('pellworth: browser storage ready, ' + (found ? 'stored progress found' : 'no stored progress'));
      }
      removeRunDependency('pellworth-store');
    });
  });

  // The main menu's first frame: the first animation frame after the game started.
  var gameStartedAt = null;
  Module.onRuntimeInitialized = function () {
    gameStartedAt = performance.now();
    status('');
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        console.log('pellworth: first frame ' + Math.round(performance.now() - startedAt) + ' ms after page load');
      });
    });
  };

  // Full screen (landscape) and sound need a user gesture: the first tap, click or key gives both.
  // A finger's gesture counts when it lifts (touchend), not when it lands.
  var unlocked = false;
  function firstGesture() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (unlocked || autoplay) return;
    unlocked = true;
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (coarse && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().then(function () {
        // Where the phone cannot hold landscape the page asks the player to turn it (shell.html).
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }, function (e) { console.warn('pellworth: no full screen: ' + e.message); });
    }
  }
  window.addEventListener('touchend', firstGesture, { passive: true });
  window.addEventListener('mousedown', firstGesture);
  window.addEventListener('keydown', firstGesture);

  Module.pellworth = {
    storedInt: function (key) { return Module.ccall('pellworth_stored_int', 'number', ['string'], [key]); },
    tapPoint: function (name) {
      var answer = Module.ccall('pellworth_tap_point', 'string', ['string'], [name]);
      var m = /^(-?[\d.]+) (-?[\d.]+)$/.exec(answer);
      if (!m) throw new Error(answer);
      var canvas = Module.canvas, box = canvas.getBoundingClientRect();
      return { x: box.left + Number(m[1]) * box.width / canvas.width,
               y: box.top + Number(m[2]) * box.height / canvas.height };
    },
    position: function (name) {
      var answer = Module.ccall('pellworth_position', 'string', ['string'], [name]);
      var m = /^(\S+) (\S+) (\S+)$/.exec(answer);
      if (!m) throw new Error(answer);
      return [Number(m[1]), Number(m[2]), Number(m[3])];
    },
    audioState: function () {
      var sdl = Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    }
  };

  Module.onGameExit = function (code) {
    var now = performance.now();
    var seconds = ((now - startedAt) / 1000).toFixed(2);
    var played = ((now - (gameStartedAt === null ? startedAt : gameStartedAt)) / 1000).toFixed(2);
    console.log('pellworth: exit code ' + code + ' after ' + seconds + ' s (' + played + ' s since the game started)');
    whenStored(function () {
      console.log('pellworth: progress stored (' + storage.copies + ' copies to the browser storage)');
      if (!autoplay) return;
      var png;
      try { png = FS.readFile(shotFile); } catch (e) { console.warn('pellworth: no screenshot: ' + e); }
      var send = png ? fetch('/screenshot', { method: 'POST', body: png }) : Promise.resolve();
      send.catch(function () {}).then(function () { console.log('pellworth: autoplay done'); });
    });
  };
})();
