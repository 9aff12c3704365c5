// SPDX-License-Identifier: GPL-2.0-or-later
// The test page's hooks into page.js, loaded before it by the test page
// that the web build makes beside the release page (never by the release
// page itself). The address of the test page says what to do:
//
//   ?test        the clock is stepped by window.tavTest instead of
//                performance.now(), one tick per frame as the headless
//                game runs, so that a test can compare the two frame by
//                frame; "&realtime" keeps the page's own clock
//   &drop=NAME   takes a packed file away before the start
//   &file=URL    puts the file there in place of the packed one of its name
//   &nosound     plays as a browser without Web Audio
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  if (!query.has('test')) return;

  let page = null;  // what page.js lets the test see, from attach
  const steps = { permits: 0, ran: 0, resumeTick: null, idleWaiters: [] };

  function idle() {
    const waiters = steps.idleWaiters;
    steps.idleWaiters = [];
    waiters.forEach((w) => w());
  }

  window.tavTestHooks = {
    stepped: !query.has('realtime'),
    noSound: query.has('nosound'),
    // page.js hands over what it lets the test see; only then is
    // window.tavTest there.
    attach(p) {
      page = p;
      window.tavTest = tavTest;
    },
    idle: idle,
    // One tick per wait, and only as many as the test has allowed.
    waitTick(ran) {
      steps.ran = ran;
      if (steps.permits > ran) return page.yieldNow().then(() => ran + 1);
      idle();
      return new Promise((resolve) => {
        steps.resumeTick = () => resolve(ran + 1);
      });
    },
    beforeStart(FS) {
      if (query.has('drop')) FS.unlink('/' + query.get('drop'));
      return Promise.all(query.getAll('file').map((url) => fetch(url)
        .then((r) => r.arrayBuffer())
        .then((data) => FS.writeFile('/' + url.split('/').pop(), new Uint8Array(data)))));
    },
  };

  const tavTest = {
    // Lets the game run `n` more frames; resolves once it waits for the
    // next, has opened a box or has ended.
    frames(n) {
      return new Promise((resolve) => {
        steps.idleWaiters.push(resolve);
        steps.permits += n;
        const resume = steps.resumeTick;
        if (resume && steps.permits > steps.ran) {
          steps.resumeTick = null;
          resume();
        }
      });
    },
    state() {
      const test = page.test;
      return {
        started: test.started, ended: test.ended, shown: test.shown,
        boxes: test.boxes, played: test.played, loud: test.loud,
        audio: test.audio ? test.audio.state : 'none',
        rate: test.audio ? test.audio.sampleRate : 0,
        line: page.line.hidden ? '' : page.line.textContent,
        said: test.said, recording: test.recording,
      };
    },
    // The box on top, with the middle of its OK button; null when none.
    box() {
      const box = page.boxes.lastElementChild;
      if (!box) return null;
      const r = box.querySelector('button').getBoundingClientRect();
      return {
        title: box.querySelector('.title').textContent,
        text: box.querySelector('p').textContent,
        x: r.left + r.width / 2, y: r.top + r.height / 2,
      };
    },
    // The game's checkpoints so far, as [pass, hash in hex].
    checks() { return page.test.checks; },
    // The canvas as base64 RGBA, 800 x 600.
    picture() {
      const data = page.picture();
      let s = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return btoa(s);
    },
  };
})();
