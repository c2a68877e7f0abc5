// The page's script (web/pre.js) makes each query of the table into the
// program's command line: run under node with stand-ins for the page's
// objects, no browser needed.
// usage: node query_test.js PRE_JS QUERY_CASES_JSON
'use strict';
const fs = require('fs');
const vm = require('vm');

const [script, table] = process.argv.slice(2);
const code = fs.readFileSync(script, 'utf8');
const cases = JSON.parse(fs.readFileSync(table, 'utf8'));

// What the script touches of the page as it starts.
class HTMLCanvasElement {}
for (const side of ['width', 'height'])
  Object.defineProperty(HTMLCanvasElement.prototype, side, {
    get: function () { return this['_' + side] || 0; },
    set: function (value) { this['_' + side] = value; }
  });

let failed = 0;
for (const c of cases) {
  const page = {
    Module: {},
    Page: { defaultArguments: [], files: [] },
    location: { search: c.query === '' ? '' : '?' + c.query, hash: '' },
    document: { getElementById: function () { return new HTMLCanvasElement(); } },
    window: { addEventListener: function () {} },
    HTMLCanvasElement: HTMLCanvasElement,
    console: console
  };
  vm.runInNewContext(code, page, { filename: script });
  const got = JSON.stringify(page.Module.arguments), want = JSON.stringify(c.arguments);
  if (got !== want) {
    console.log('?' + c.query + ' (' + c.why + ') gave ' + got + ', not ' + want);
    failed = 1;
  }
}
process.exit(failed);
