// Serves the browser build (build/web/) over HTTP. Only the loopback address by default; a phone
// on the same network needs --host 0.0.0.0 (see the README). No dependencies beyond node.
//   node web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]   (port 0: any free port)
// Prints "serving http://HOST:PORT/" once it listens.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const options = {root: "build/web", host: "127.0.0.1", port: 8080};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const name = argv[i].replace(/^--/, "");
  if (!(name in options) || argv[i + 1] === undefined) {
    console.error(`serve: unknown option ${argv[i]} (use --root DIR, --host ADDRESS, --port N)`);
    process.exit(2);
  }
  options[name] = name === "port" ? Number(argv[i + 1]) : argv[i + 1];
}
const root = fs.existsSync(options.root) ? fs.realpathSync(options.root) : path.resolve(options.root);
if (!fs.existsSync(path.join(root, "index.html"))) {
  console.error(`serve: ${root} has no index.html; build it first (make web)`);
  process.exit(1);
}

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json", ".png": "image/png",
};
const compressible = new Set([".html", ".js", ".css", ".wasm", ".data", ".svg", ".webmanifest"]);
const gzipped = new Map();  // path -> {mtime, body}: each file is compressed once

function send(req, res, file) {
  const ext = path.extname(file);
  const stat = fs.statSync(file);
  res.setHeader("Content-Type", types[ext] || "application/octet-stream");
  res.setHeader("Cache-Control", "no-cache");
  if (compressible.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
    let entry = gzipped.get(file);
    if (!entry || entry.mtime !== stat.mtimeMs) {
      entry = {mtime: stat.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), {level: 6})};
      gzipped.set(file, entry);
    }
    res.setHeader("Content-Encoding", "gzip");
    res.setHeader("Content-Length", entry.body.length);
    res.end(req.method === "HEAD" ? undefined : entry.body);
    return;
  }
  res.setHeader("Content-Length", stat.size);
  if (req.method === "HEAD") res.end();
  else fs.createReadStream(file).pipe(res);
}

const server = http.createServer((req, res) => {
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name.endsWith("/")) name += "index.html";
  // Only files under the root: no "..", no links out of it.
  const file = path.resolve(root, "." + path.posix.normalize(name));
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    res.writeHead(404).end("not found");
    return;
  }
  if ((real !== root && !real.startsWith(root + path.sep)) || !fs.statSync(real).isFile()) {
    res.writeHead(404).end("not found");
    return;
  }
  send(req, res, real);
});
server.listen(options.port, options.host, () => {
  const {address, port} = server.address();
  const shown = address.includes(":") ? `[${address}]` : address;
  console.log(`serving http://${shown}:${port}/`);
});
