// Runs before every program of the browser build, in the page and under node
// (the tests' runner and the build's own steps).
//
// In the page: the query string is the command line (name=value is
// "--name value", a bare name is "--name", a bare word with a dot or a slash
// is a file name as it stands) but for the toolkit's own variables
// (?BC_RECORD=run.replay), which go to the environment as on the desktop;
// the fragment sets environment variables (#SDL_RENDER_DRIVER=software),
// what the program prints goes to <pre id="output">, the title gains
// " (exited N)" when it ends, the page's files are fetched into the
// program's folder first, and each PNG file it writes, and the recording,
// are offered as downloads below the canvas; a program that ends leaves its
// last frame on the canvas. The program is named as the desktop build is
// ("breakout"), so that the desktop replays the page's recordings.
//
// Under node: getenv sees the environment, and the host's folders are the
// program's own (emscripten's in-memory file system would lose what it
// writes), starting in the current folder.
(function () {
  'use strict';
  Module.preRun = Module.preRun || [];

  if (typeof window === 'undefined') {
    Module.preRun.push(function () {
      if (typeof ENV !== 'undefined') Object.assign(ENV, process.env);
      if (typeof NODEFS === 'undefined') return;
      const fs = require('fs');
      for (const name of fs.readdirSync('/')) {
        if (name === 'dev' || name === 'proc' || name === 'sys') continue;
        const path = '/' + name;
        try {
          if (!fs.statSync(path).isDirectory()) continue;
        } catch (e) {
          continue;
        }
        try { FS.mkdir(path); } catch (e) { /* there already */ }
        FS.mount(NODEFS, { root: path }, path);
      }
      FS.chdir(process.cwd());
    });
    return;
  }

  // A malformed escape (%zz) is kept as it stands rather than ending the page.
  function Decode(text) {
    text = text.replace(/\+/g, ' ');
    try {
      return decodeURIComponent(text);
    } catch (e) {
      return text;
    }
  }

  // The toolkit's variables (BC_RECORD, BC_CAPTURE...) go to `environment`:
  // on the desktop they are never the program's arguments either.
  function CommandLine(query, environment) {
    const words = [];
    let any = false;
    for (const part of query.split('&')) {
      if (part === '') continue;
      const equals = part.indexOf('=');
      const name = Decode(equals < 0 ? part : part.slice(0, equals));
      if (/^BC_/.test(name)) {
        environment[name] = equals < 0 ? '' : Decode(part.slice(equals + 1));
        continue;
      }
      any = true;
      if (equals >= 0) {
        words.push('--' + name, Decode(part.slice(equals + 1)));
      } else if (name.startsWith('-') || /[./]/.test(name)) {
        words.push(name);
      } else {
        words.push('--' + name);
      }
    }
    return any ? words : Page.defaultArguments.slice();
  }

  const output = document.getElementById('output');
  function Print(text) {
    output.textContent += text + '\n';
  }

  const query = location.search.slice(1), queryEnvironment = {};
  Module.arguments = CommandLine(query, queryEnvironment);
  // argv[0], and what the C library names the program: the page's name.
  Module.thisProgram = './' + Page.program;
  Module.canvas = document.getElementById('canvas');
  Module.print = Print;
  Module.printErr = function (text) {
    Print(text);
    console.error(text);
  };

  // Offered once per name, the latest bytes behind the link.
  const links = {};
  function Offer(path, type) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return null;
    }
    const name = path.replace(/.*\//, '');
    let link = links[name];
    if (link === undefined) {
      link = links[name] = document.createElement('a');
      link.download = name;
      link.textContent = 'download ' + name;
      document.getElementById('files').appendChild(link);
    } else {
      URL.revokeObjectURL(link.href);
    }
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    return link;
  }
  const isPng = /\.png$/i;

  // The recording (BC_RECORD): offered from the moment it is opened, each
  // click taking what has been written by then (a recording is flushed at
  // each frame, whole up to its latest one), and once more at the end.
  let recording = null;
  function IsRecording(path) {
    const name = ENV.BC_RECORD;
    return name !== undefined && name !== '' && path === PATH_FS.resolve(name);
  }
  function OfferRecording() {
    if (recording !== null) Offer(recording, 'application/octet-stream');
  }

  Module.onExit = function (status) {
    OfferRecording();
    document.title += ' (exited ' + status + ')';
  };
  Module.onAbort = function (what) {
    OfferRecording();
    Print('aborted: ' + what);
    document.title += ' (aborted)';
  };

  Module.preRun.push(function () {
    Object.assign(ENV, queryEnvironment);
    const fragment = location.hash.slice(1);
    for (const part of fragment.split('&')) {
      const equals = part.indexOf('=');
      if (equals > 0) ENV[decodeURIComponent(part.slice(0, equals))] = decodeURIComponent(part.slice(equals + 1));
    }

    // A PNG the program writes in place or renames into place (not the page's
    // own files, written here for the program to read); the recording as it
    // is opened and as it is closed.
    const open = FS.open, close = FS.close, rename = FS.rename;
    let fetching = false;
    FS.open = function () {
      const stream = open.apply(this, arguments);
      if ((stream.flags & 3) !== 0 && recording === null && IsRecording(stream.path)) {
        recording = stream.path;
        const link = Offer(recording, 'application/octet-stream');
        if (link !== null) link.addEventListener('click', OfferRecording);
      }
      return stream;
    };
    FS.close = function (stream) {
      const path = stream.path, wrote = (stream.flags & 3) !== 0;
      const result = close.apply(this, arguments);
      if (wrote && !fetching && isPng.test(path)) Offer(path, 'image/png');
      if (wrote && path === recording) OfferRecording();
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (isPng.test(to)) Offer(to, 'image/png');
      return result;
    };

    for (const file of Page.files) {
      addRunDependency('file ' + file);
      // Any character may be in a name: each part of the path as URL text.
      fetch(file.split('/').map(encodeURIComponent).join('/')).then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function (buffer) {
        const slash = file.lastIndexOf('/');
        if (slash > 0) FS.mkdirTree(file.slice(0, slash));
        fetching = true;
        try {
          FS.writeFile(file, new Uint8Array(buffer));
        } finally {
          fetching = false;
        }
      }).catch(function (error) {
        Print('not fetched: ' + file + ' (' + error.message + ')');
      }).finally(function () {
        removeRunDependency('file ' + file);
      });
    }
  });

  // SDL shrinks the canvas to nothing when its window is destroyed (a canvas
  // cannot be taken away); the page keeps the program's last frame instead.
  for (const side of ['width', 'height']) {
    const property = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, side);
    Object.defineProperty(Module.canvas, side, {
      configurable: true,
      get: function () { return property.get.call(this); },
      set: function (value) { if (value !== 0) property.set.call(this, value); }
    });
  }

  // Keys reach the program without a click first.
  window.addEventListener('load', function () { Module.canvas.focus(); });
})();
