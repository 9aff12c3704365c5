// The page around the game: the canvas, the player's input, the 16 ms
// clock, the sound, the message boxes and the start and end lines.
//
// web_platform.cpp calls the functions of tavPage; nothing here calls into
// the game except the click that starts it. Input waits in a list that the
// game takes once a frame; the picture and the sound ring are read straight
// out of the module's memory.
//
// With "?test" in the address the clock is stepped by window.tavTest
// instead of performance.now(), one tick per frame as the headless game
// runs, so that a test can compare the two frame by frame; "&realtime"
// keeps the page's own clock. "&drop=NAME" takes a packed file away before
// the start, "&file=URL" puts the file there in place of the packed one of
// its name,
// "&nosound" plays as a browser without Web Audio.
'use strict';

var tavPage = (function () {
  const W = 800, H = 600;
  const TICK_MS = 16;
  const RING_RATE = 44100;
  // The keys that type a character without being one.
  const CONTROL_KEYS = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9 };

  const query = new URLSearchParams(location.search);
  const testing = query.has('test');
  const stepped = testing && !query.has('realtime');
  const el = (id) => document.getElementById(id);
  const stage = el('stage'), canvas = el('screen'), line = el('line');
  const boxes = el('boxes'), fullButton = el('full');
  const ctx = canvas.getContext('2d', { alpha: false });

  let ready = false;     // the module and its files are loaded
  let running = false;   // main has been called and has not returned
  let boxOpen = false;
  let image = null;

  // ---- start and end -------------------------------------------------------

  function say(text, clickable) {
    line.textContent = text;
    line.hidden = !text;
    line.classList.toggle('clickable', !!clickable);
  }

  function start() {
    if (test.started || !ready) return;
    say('');
    if (testing && query.has('drop')) FS.unlink('/' + query.get('drop'));
    if (!(testing && query.has('nosound'))) audioStart();
    running = true;
    // The ship goes where the pointer of the starting click stands, not
    // to the corner until the pointer moves.
    if (pointerSeen) post(MOVE, 0, lastX, lastY);
    test.started = true;
    const swaps = testing ? query.getAll('file') : [];
    Promise.all(swaps.map((url) => fetch(url)
      .then((r) => r.arrayBuffer())
      .then((data) => FS.writeFile('/' + url.split('/').pop(), new Uint8Array(data)))))
      .then(() => Module.callMain([]));
  }

  // ---- input -----------------------------------------------------------------

  // What the player did, four numbers an event, for backend_next_event:
  // the event's type (as backend_event_type numbers them), a detail (the
  // button with 0x100 when it went down, or the character typed) and the
  // point in the 800 x 600 picture's pixels, which the game maps onto its
  // own window.
  const MOVE = 1, BUTTON = 2, CHARACTER = 3;
  const input = [];
  let buttons = 0;   // pointer buttons as last seen: 1 left, 2 right
  let lastX = 0, lastY = 0;
  let pointerSeen = false;  // lastX and lastY are where the pointer stands

  function post(type, detail, x, y) {
    if (running && !boxOpen) input.push(type, detail, x, y);
  }

  function setButtons(now) {
    const changed = now ^ buttons;
    buttons = now;
    for (const b of [1, 2]) {
      if (changed & b) post(BUTTON, b | (now & b ? 0x100 : 0), lastX, lastY);
    }
  }

  // Pointer events report a second button pressed or released while
  // another is held only in the change of `buttons`, so every pointer event
  // is read as a move and a change of buttons. The page's own controls
  // (the full-screen button, the boxes) are not the game's.
  function pointer(e) {
    if (e.target === fullButton || boxes.contains(e.target)) return;
    const r = canvas.getBoundingClientRect();
    lastX = Math.floor((e.clientX - r.left) * W / r.width);
    lastY = Math.floor((e.clientY - r.top) * H / r.height);
    pointerSeen = true;
    post(MOVE, 0, lastX, lastY);
    setButtons(e.buttons & 3);
    if (running && e.type === 'pointerdown') {
      e.preventDefault();
      // A button let go outside the page must still come back.
      if (stage.setPointerCapture) stage.setPointerCapture(e.pointerId);
    }
  }
  window.addEventListener('pointermove', pointer);
  window.addEventListener('pointerdown', pointer);
  window.addEventListener('pointerup', pointer);
  window.addEventListener('pointercancel', pointer);
  // Leaving the page with a button held lets it go.
  window.addEventListener('blur', () => setButtons(0));
  window.addEventListener('contextmenu', (e) => { if (running) e.preventDefault(); });

  function keyDown(e) {
    if (boxOpen) return;
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      toggleFullScreen();
      return;
    }
    if (!running) {
      if (e.key === 'Enter' || e.key === ' ') start();
      return;
    }
    // With Alt, Ctrl or Command a key makes a shortcut, not a character;
    // AltGr types one.
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    if ((e.altKey || e.ctrlKey || e.metaKey) && !altGr) return;
    let code = CONTROL_KEYS[e.key];
    if (code === undefined) {
      const chars = Array.from(e.key);
      if (chars.length !== 1) return;  // Shift, F5, arrows, dead keys...
      code = chars[0].codePointAt(0) & 0xFFFF;
    }
    e.preventDefault();
    post(CHARACTER, code, 0, 0);
  }
  window.addEventListener('keydown', keyDown);

  function takeInput(out, max) {
    const n = Math.min(max, input.length / 4);
    for (let i = 0; i < 4 * n; ++i) out[i] = input[i];
    input.splice(0, 4 * n);
    return n;
  }

  function toggleFullScreen() {
    const d = document;
    if (d.fullscreenElement || d.webkitFullscreenElement) {
      (d.exitFullscreen || d.webkitExitFullscreen).call(d);
    } else {
      const go = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (go) go.call(stage);
    }
  }
  fullButton.addEventListener('click', toggleFullScreen);
  stage.addEventListener('click', (e) => { if (e.target !== fullButton) start(); });

  // ---- clock -----------------------------------------------------------------

  let clockStart = null;

  // A yield to the browser that, unlike a timeout of 0, is not stretched
  // to 4 ms when it follows many others.
  const channel = new MessageChannel();
  const resumes = [];
  channel.port1.onmessage = () => resumes.shift()();
  function yieldNow() {
    return new Promise((resolve) => {
      resumes.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  function ticksDue() {
    return Math.floor((performance.now() - clockStart) / TICK_MS) >>> 0;
  }

  // Resolves with the number of ticks due, once at least one more than
  // `ran` is due; always after giving the browser its turn.
  function waitTick(ran) {
    if (stepped) return test.waitTick(ran);
    if (clockStart === null) return yieldNow().then(() => ran);
    if (ticksDue() !== ran) return yieldNow().then(ticksDue);
    const next = clockStart + (ran + 1) * TICK_MS;
    return new Promise((resolve) => {
      setTimeout(() => resolve(ticksDue()), Math.max(0, next - performance.now()));
    });
  }

  // ---- picture ---------------------------------------------------------------

  function setPicture(pixels, w, h) {
    canvas.width = w;
    canvas.height = h;
    image = new ImageData(pixels, w, h);
  }

  function present() {
    ctx.putImageData(image, 0, 0);
    ++test.shown;
  }

  // ---- sound -----------------------------------------------------------------
  // A ScriptProcessorNode plays the ring: it runs on the page's own thread,
  // so it reads the ring where the game writes it, and it works on pages
  // served over plain http, where an AudioWorklet is not offered.

  const AUDIO_FRAMES = 1024;
  let audio = null;
  let ring = null;
  let playing = false;
  let cursor = 0;  // in ring samples, with a fraction when the rates differ

  function audioStart() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: RING_RATE });
    } catch (e) {
      try { audio = new Context(); } catch (e2) { audio = null; return; }
    }
    // One input that nothing feeds: some browsers run a processor without
    // inputs only fitfully.
    const node = audio.createScriptProcessor(AUDIO_FRAMES, 1, 1);
    node.onaudioprocess = play;
    node.connect(audio.destination);
    audio.resume();
    test.audio = audio;
  }

  // Unsigned 8-bit samples around 128 to floats around 0.
  function play(e) {
    const out = e.outputBuffer.getChannelData(0);
    if (!playing || !ring) {
      out.fill(0);
      return;
    }
    const size = ring.length;
    const step = RING_RATE / audio.sampleRate;
    let loud = 0;
    for (let i = 0; i < out.length; ++i) {
      const v = (ring[cursor | 0] - 128) / 128;
      if (v < -1.5 / 128 || v > 0.5 / 128) ++loud;  // 127 and 128 are silence
      out[i] = v;
      cursor += step;
      if (cursor >= size) cursor -= size;
    }
    test.played += out.length;
    test.loud += loud;
  }

  function audioOpen() { return audio !== null; }
  function audioRing(view) { ring = view; }
  function audioPlay() { cursor = 0; playing = true; }
  function audioCursor() { return cursor | 0; }

  // ---- boxes -------------------------------------------------------------------

  function messageBox(text, title, warning) {
    boxOpen = true;
    test.boxes.push({ title: title, text: text });
    return new Promise((resolve) => {
      const box = document.createElement('div');
      box.className = 'box' + (warning ? ' warning' : '');
      box.setAttribute('role', 'alertdialog');
      const head = document.createElement('div');
      head.className = 'title';
      head.textContent = title;
      const body = document.createElement('p');
      body.textContent = text;
      const ok = document.createElement('button');
      ok.textContent = 'OK';
      ok.onclick = () => {
        boxes.removeChild(box);
        boxOpen = boxes.childElementCount > 0;
        resolve();
      };
      box.append(head, body, ok);
      boxes.appendChild(box);
      ok.focus();
      test.idle();
    });
  }

  function end(code) {
    running = false;
    playing = false;
    if (audio) audio.suspend();
    showCursor(true);
    say('game over, reload to play again');
    test.ended = code;
    test.idle();
  }

  function showCursor(show) {
    stage.classList.toggle('no-cursor', !show);
  }

  // ---- the test hook -------------------------------------------------------------

  const test = {
    started: false, ended: null, shown: 0, boxes: [], played: 0, loud: 0,
    audio: null,
    permits: 0, ran: 0, resumeTick: null, idleWaiters: [],
    // One tick per wait, and only as many as the test has allowed.
    waitTick(ran) {
      this.ran = ran;
      if (this.permits > ran) return yieldNow().then(() => ran + 1);
      this.idle();
      return new Promise((resolve) => {
        this.resumeTick = () => resolve(ran + 1);
      });
    },
    idle() {
      const waiters = this.idleWaiters;
      this.idleWaiters = [];
      waiters.forEach((w) => w());
    },
  };
  if (testing) {
    window.tavTest = {
      // Lets the game run `n` more frames; resolves once it waits for the
      // next, has opened a box or has ended.
      frames(n) {
        return new Promise((resolve) => {
          test.idleWaiters.push(resolve);
          test.permits += n;
          const resume = test.resumeTick;
          if (resume && test.permits > test.ran) {
            test.resumeTick = null;
            resume();
          }
        });
      },
      state() {
        return {
          started: test.started, ended: test.ended, shown: test.shown,
          boxes: test.boxes, played: test.played, loud: test.loud,
          audio: test.audio ? test.audio.state : 'none',
          rate: test.audio ? test.audio.sampleRate : 0,
          line: line.hidden ? '' : line.textContent,
        };
      },
      // The box on top, with the middle of its OK button; null when none.
      box() {
        const box = boxes.lastElementChild;
        if (!box) return null;
        const r = box.querySelector('button').getBoundingClientRect();
        return {
          title: box.querySelector('.title').textContent,
          text: box.querySelector('p').textContent,
          x: r.left + r.width / 2, y: r.top + r.height / 2,
        };
      },
      // The canvas as base64 RGBA, 800 x 600.
      picture() {
        const data = ctx.getImageData(0, 0, W, H).data;
        let s = '';
        for (let i = 0; i < data.length; i += 0x8000) {
          s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return btoa(s);
      },
    };
  }

  // ---- loading ---------------------------------------------------------------

  say('loading...');
  window.Module = {
    noInitialRun: true,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized() {
      ready = true;
      say('click to start', true);
    },
    onAbort(what) {
      running = false;
      say('the game stopped: ' + what);
    },
  };
  if (location.protocol === 'file:') {
    say('this page must come from a web server (see the README)');
  }

  return {
    hasCanvas: () => !!ctx,
    showCursor, takeInput, messageBox, end,
    clockStart() { clockStart = performance.now(); },
    clockStop() { clockStart = null; },
    waitTick, setPicture, present,
    audioOpen, audioRing, audioPlay, audioCursor,
  };
})();
