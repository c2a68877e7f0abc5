// Runs before every program of the browser build, in the page and under node
// (the tests' runner and the build's own steps).
//
// In the page: the query string is the command line (name=value is
// "--name value", a bare name is "--name", a bare word with a dot or a slash
// is a file name as it stands), the fragment sets environment variables
// (#SDL_RENDER_DRIVER=software), what the program prints goes to
// <pre id="output">, the title gains " (exited N)" when it ends, the page's
// files are fetched into the program's folder first, and each PNG file it
// writes is offered as a download below the canvas; a program that ends
// leaves its last frame on the canvas.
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

  function CommandLine(query) {
    const words = [];
    for (const part of query.split('&')) {
      if (part === '') continue;
      const equals = part.indexOf('=');
      const name = Decode(equals < 0 ? part : part.slice(0, equals));
      if (equals >= 0) {
        words.push('--' + name, Decode(part.slice(equals + 1)));
      } else if (name.startsWith('-') || /[./]/.test(name)) {
        words.push(name);
      } else {
        words.push('--' + name);
      }
    }
    return words;
  }

  const output = document.getElementById('output');
  function Print(text) {
    output.textContent += text + '\n';
  }

  const query = location.search.slice(1);
  Module.arguments = query !== '' ? CommandLine(query) : Page.defaultArguments.slice();
  Module.canvas = document.getElementById('canvas');
  Module.print = Print;
  Module.printErr = function (text) {
    Print(text);
    console.error(text);
  };
  Module.onExit = function (status) {
    document.title += ' (exited ' + status + ')';
  };
  Module.onAbort = function (what) {
    Print('aborted: ' + what);
    document.title += ' (aborted)';
  };

  // Offered once per name, the latest bytes behind the link.
  const links = {};
  function Offer(path) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return;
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
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  }
  const isPng = /\.png$/i;

  Module.preRun.push(function () {
    const fragment = location.hash.slice(1);
    for (const part of fragment.split('&')) {
      const equals = part.indexOf('=');
      if (equals > 0) ENV[decodeURIComponent(part.slice(0, equals))] = decodeURIComponent(part.slice(equals + 1));
    }

    // A PNG the program writes in place or renames into place; not the
    // page's own files, written here for the program to read.
    const close = FS.close, rename = FS.rename;
    let fetching = false;
    FS.close = function (stream) {
      const path = stream.path, wrote = (stream.flags & 3) !== 0;
      const result = close.apply(this, arguments);
      if (wrote && !fetching && isPng.test(path)) Offer(path);
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (isPng.test(to)) Offer(to);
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
