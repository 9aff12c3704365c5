// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: the canvas, the player's input, the 16 ms
// clock, the sound, the message boxes and the start and end lines.
//
// web_platform.cpp calls the functions of tavPage; nothing here calls into
// the game except the click that starts it. Input waits in a list that the
// game takes once a frame; the picture and the sound ring are read straight
// out of the module's memory.
//
// A game played here is recorded; once it has ended the page offers the
// recording as a download (the format that tav-headless and tav --play
// replay). The page also plays a recording that the player picks from
// their own files, never one that its address names.
//
// The page obeys nothing in its address. The browser test builds a page of
// its own (the web build's test page) that loads page_test.js first: that
// script alone sets window.tavTestHooks, through which it steps the clock,
// changes the packed files before the start and watches the page. Without
// it every hook below is a no-op.
'use strict';

var tavPage = (function () {
  const W = 800, H = 600;
  const TICK_MS = 16;
  const RING_RATE = 44100;
  // The keys that are not named by their character, as key_name numbers
  // them (platform/common/keys.h); and the modifiers, as keys.h has them.
  const KEY_CHARACTER = 1;
  const NAMED_KEYS = { Escape: 2, Enter: 3, Backspace: 4, Tab: 5 };
  const CTRL = 1, ALT = 2, ALT_GR = 4, META = 8;
  // With Ctrl or Command these close, open or reload the tab or the
  // window: they stay the browser's, and the game never sees them.
  const BROWSER_KEYS = new Set(['r', 'w', 't', 'n', 'q']);

  const hooks = window.tavTestHooks || null;
  const stepped = !!(hooks && hooks.stepped);
  const el = (id) => document.getElementById(id);
  const stage = el('stage'), canvas = el('screen'), line = el('line');
  const boxes = el('boxes'), fullButton = el('full');
  const pickButton = el('pick'), picker = el('picker'), download = el('download');
  const note = el('note');
  const ctx = canvas.getContext('2d', { alpha: false });

  let ready = false;     // the module and its files are loaded
  let running = false;   // main has been called and has not returned
  let boxOpen = false;
  let image = null;
  let replaying = false;  // the game plays a recording the player chose
  let said = '';          // what the game said of that recording

  // ---- start and end -------------------------------------------------------

  function say(text, clickable) {
    line.textContent = text;
    line.hidden = !text;
    line.classList.toggle('clickable', !!clickable);
  }

  // `recording`, when given, is the text of a recording to play.
  function start(recording) {
    if (test.started || !ready) return;
    say('');
    pickButton.hidden = true;
    if (!(hooks && hooks.noSound) && !audio) audioStart();
    running = true;
    replaying = recording !== undefined;
    // The ship goes where the pointer of the starting click stands, not
    // to the corner until the pointer moves (a recording has its own).
    if (pointerSeen && !replaying) post(MOVE, 0, lastX, lastY);
    test.started = true;
    const before = hooks ? hooks.beforeStart(FS) : Promise.resolve();
    before.then(() => {
      if (!replaying) return Module.callMain([]);
      FS.writeFile('/replay.txt', recording);
      return Module.callMain(['--play', '/replay.txt']);
    });
  }

  // The player's own file, through the browser's picker. The click on the
  // button is the gesture that lets the sound start.
  function pickRecording(e) {
    e.stopPropagation();
    if (test.started || !ready) return;
    if (!(hooks && hooks.noSound) && !audio) audioStart();
    picker.click();
  }
  function recordingPicked() {
    const file = picker.files && picker.files[0];
    if (!file) return;
    file.text().then((text) => start(text));
  }
  pickButton.addEventListener('click', pickRecording);
  picker.addEventListener('change', recordingPicked);

  function replaySaid(text) {
    said = text;
    test.said.push(text);
    note.textContent = text;
    note.hidden = false;
  }

  // The recording of the game just ended, from the module's files.
  function offerRecording() {
    let data = null;
    try { data = FS.readFile('/recording.txt'); } catch (e) { return; }
    if (download.href) URL.revokeObjectURL(download.href);
    const url = URL.createObjectURL(new Blob([data], { type: 'text/plain' }));
    download.href = url;
    download.download = 'tav-recording.txt';
    download.hidden = false;
    test.recording = url;
  }

  // ---- input -----------------------------------------------------------------

  // What the player did, six numbers an event, for backend_next_event:
  // the event's type (as backend_event_type numbers them), a detail (the
  // button with 0x100 when it went down, the key's name, the text's
  // character, the controller's number or the finger's phase), the point in
  // the 800 x 600 picture's pixels, which the game maps onto its own window
  // (for a key, its character and the modifiers; for a controller, its
  // stick), and a controller's trigger and buttons. What a key types and
  // what a controller and a finger do is the game's to say
  // (platform/common/keys.h, platform/common/pad.h); the page only hands
  // their raw values down.
  const MOVE = 1, BUTTON = 2, KEY = 3, TEXT = 4, PAD = 5, TOUCH = 6;
  const RECORD = 6;
  const input = [];
  let buttons = 0;   // pointer buttons as last seen: 1 left, 2 right
  let lastX = 0, lastY = 0;
  let pointerSeen = false;  // lastX and lastY are where the pointer stands

  function post(type, detail, x, y, trigger, buttons) {
    if (running && !boxOpen) input.push(type, detail, x, y, trigger || 0, buttons || 0);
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
    if (e.target === fullButton || e.target === pickButton || e.target === download ||
        boxes.contains(e.target)) return;
    // A finger plays through the touch events below.
    if (e.pointerType === 'touch') return;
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
    const altGr = !!(e.getModifierState && e.getModifierState('AltGraph'));
    const mods = (e.ctrlKey ? CTRL : 0) | (e.altKey && !altGr ? ALT : 0) |
                 (altGr ? ALT_GR : 0) | (e.metaKey ? META : 0);
    if ((e.ctrlKey || e.metaKey) && !altGr && BROWSER_KEYS.has(e.key.toLowerCase())) return;
    let name = NAMED_KEYS[e.key];
    let code = 0;
    if (name === undefined) {
      const chars = Array.from(e.key);
      if (chars.length !== 1) return;  // Shift, F5, arrows, dead keys...
      name = KEY_CHARACTER;
      code = chars[0].codePointAt(0) & 0xFFFF;
    }
    // Alt's and Command's shortcuts stay the browser's; every other key is
    // the game's, Tab and Backspace included.
    if (!(mods & (ALT | META))) e.preventDefault();
    post(KEY, name, code, mods);
    if (name === KEY_CHARACTER) post(TEXT, code, 0, mods);
  }
  window.addEventListener('keydown', keyDown);

  // ---- touch -----------------------------------------------------------------
  // One finger steers: the first one down. When it lifts while another is
  // still down, that one takes over from where it is. The game drags the
  // ship by the finger's movement and fires while a finger is down; the
  // page neither scrolls, zooms nor selects meanwhile. The full-screen
  // button and the boxes take their touches as taps.

  let finger = null;  // the steering touch's identifier

  function touchPoint(t) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((t.clientX - r.left) * W / r.width),
            Math.floor((t.clientY - r.top) * H / r.height)];
  }

  function findTouch(list, id) {
    for (let i = 0; i < list.length; ++i) if (list[i].identifier === id) return list[i];
    return null;
  }

  function touch(e) {
    if (e.target === fullButton || e.target === pickButton || e.target === download ||
        boxes.contains(e.target)) return;
    e.preventDefault();
    if (!running) {
      // The first touch starts the game as the first click does, with the
      // ship where it lifts.
      if (e.type === 'touchend' && e.changedTouches.length) {
        [lastX, lastY] = touchPoint(e.changedTouches[0]);
        pointerSeen = true;
        start();
      }
      return;
    }
    if (e.type === 'touchstart') {
      if (finger === null) {
        const t = e.changedTouches[0];
        finger = t.identifier;
        post(TOUCH, 0, ...touchPoint(t));
      }
      return;
    }
    if (finger === null) return;
    const mine = findTouch(e.changedTouches, finger);
    if (!mine) return;
    if (e.type === 'touchmove') {
      post(TOUCH, 1, ...touchPoint(mine));
      return;
    }
    // Lifted or taken by the browser: another finger down goes on.
    const other = e.touches.length ? e.touches[0] : null;
    if (other) {
      finger = other.identifier;
      post(TOUCH, 0, ...touchPoint(other));
    } else {
      finger = null;
      post(TOUCH, 2, ...touchPoint(mine));
    }
  }
  for (const kind of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    stage.addEventListener(kind, touch, { passive: false });
  }

  // ---- controllers -------------------------------------------------------------
  // The Gamepad API is read once a frame, when the game takes its input.
  // Each controller in the browser's standard layout hands down its left
  // stick, its right trigger and its buttons whenever they change; one that
  // is gone hands down its state at rest.

  const AXIS = 32767;
  let padsSeen = [];  // per index: the last state handed down, as a string

  function axis(v) {
    v = Math.round((+v || 0) * AXIS);
    return v < -AXIS - 1 ? -AXIS - 1 : v > AXIS ? AXIS : v;
  }

  function readPads() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const now = [];
    for (let i = 0; i < pads.length; ++i) {
      const p = pads[i];
      if (!p || p.connected === false) continue;
      let bits = 0;
      const n = Math.min(p.buttons.length, 17);
      for (let b = 0; b < n; ++b) if (p.buttons[b] && p.buttons[b].pressed) bits |= 1 << b;
      const rt = p.buttons[7] ? p.buttons[7].value : 0;
      now[p.index] = [axis(p.axes[0]), axis(p.axes[1]), axis(rt) < 0 ? 0 : axis(rt), bits];
    }
    const count = Math.max(now.length, padsSeen.length);
    for (let i = 0; i < count; ++i) {
      const state = now[i] || [0, 0, 0, 0];
      const key = state.join(',');
      if ((padsSeen[i] || '0,0,0,0') === key) continue;
      padsSeen[i] = key;
      post(PAD, i, state[0], state[1], state[2], state[3]);
    }
  }

  function takeInput(out, max) {
    if (running && !boxOpen) readPads();
    const n = Math.min(max, input.length / RECORD);
    for (let i = 0; i < RECORD * n; ++i) out[i] = input[i];
    input.splice(0, RECORD * n);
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
  stage.addEventListener('click', (e) => {
    if (e.target !== fullButton && e.target !== pickButton && e.target !== download) start();
  });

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

  // The picture and the sound ring are views of the module's memory. When
  // the memory grows its buffer is replaced and old views go empty, so each
  // is made again from the current buffer where it is used.
  function heapBuffer() { return HEAPU8.buffer; }
  // A view that remembers where it lies, and the same view over the current
  // buffer.
  function placed(buffer, at, count, Type) {
    const v = new Type(buffer, at, count);
    v.at = at;
    v.count = count;
    return v;
  }
  function current(view, Type) {
    return view.buffer === heapBuffer() ? view : placed(heapBuffer(), view.at, view.count, Type);
  }

  let pixelView = null;

  function setPicture(pixels, w, h) {
    canvas.width = w;
    canvas.height = h;
    pixelView = placed(pixels.buffer, pixels.byteOffset, pixels.length, Uint8ClampedArray);
    image = new ImageData(pixelView, w, h);
  }

  function present() {
    if (pixelView.buffer !== heapBuffer()) {
      pixelView = current(pixelView, Uint8ClampedArray);
      image = new ImageData(pixelView, canvas.width, canvas.height);
    }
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
  let held = false;  // a replay paused or fast: silence, the cursor stands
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
    if (!playing || !ring || held) {
      out.fill(0);
      return;
    }
    ring = current(ring, Uint8Array);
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
  function audioRing(view) {
    ring = placed(view.buffer, view.byteOffset, view.length, Uint8Array);
  }
  function audioPlay() { cursor = 0; playing = true; }
  function audioCursor() { return cursor | 0; }
  function audioHold(hold) { held = hold; }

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
    if (!replaying) {
      say('game over, reload to play again');
      offerRecording();
    } else if (code === 3) {
      say('desync: the game played otherwise than the recording (the box said where), ' +
          'reload to play again');
    } else {
      say((said || 'the recording has been played') + ', reload to play again');
    }
    test.ended = code;
    test.idle();
  }

  function showCursor(show) {
    stage.classList.toggle('no-cursor', !show);
  }

  // ---- what the test page watches ----------------------------------------------

  // Counted for the test page (page_test.js), which reads them through
  // hooks.attach; the page itself only keeps them.
  const test = {
    started: false, ended: null, shown: 0, boxes: [], played: 0, loud: 0,
    audio: null, checks: [], said: [], recording: null,
    waitTick(ran) { return hooks.waitTick(ran); },
    idle() { if (hooks) hooks.idle(); },
  };
  if (hooks) {
    hooks.attach({
      test: test,
      line: line,
      boxes: boxes,
      picture: () => ctx.getImageData(0, 0, W, H).data,
      yieldNow: yieldNow,
    });
  }

  // ---- installed as an app -----------------------------------------------------
  // The service worker keeps the page's few files, so that once loaded it
  // starts again without a network (sw.js). Browsers allow it on https
  // and on the machine's own address; elsewhere the page plays as before.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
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
      pickButton.hidden = false;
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
    waitTick, setPicture, present, replaySaid,
    gameOver() { if (!replaying) offerRecording(); },
    audioOpen, audioRing, audioPlay, audioCursor, audioHold,
    // Kept for the test page only: the release page would only pile them up.
    check(pass, hash) { if (hooks) test.checks.push([pass, hash]); },
  };
})();
