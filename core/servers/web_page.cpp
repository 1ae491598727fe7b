/*
 * Holds the live page as one raw string literal. Its script fetches /api/v1/values and then,
 * whether that succeeded or failed, opens the /api/v1/stream WebSocket, reconnecting two seconds
 * after each close. Both paths feed show, which ignores any message whose tick is not above the
 * last one shown, so the REST snapshot is not drawn again when the stream repeats it. A
 * controller's row and legend entry are created the first time its id is seen and reused after.
 * The lamp whose label equals the judgement is lit; ALARM lights none but shows the alarm text.
 */
#include "servers/web_page.h"

namespace tavimo::plant {

// Function-local static: built once on first call, with initialisation that C++ makes thread-safe,
// and every caller gets a reference to the same string.
const std::string& webPage()
{
    // In show, a controller in state "held" keeps its shown value and adds no trend point. The
    // others append [time, value], with time taken from the message or the browser clock if it
    // does not parse, and points older than five minutes before it are dropped. draw scales to the
    // min and max of all non-null values, widens a flat range by 0.5 each way, then pads 5%:
    // values 2 and 4 give lo 1.9 and hi 4.1. x maps five minutes ago to 0 and now to the width
    // less 8, and a null value lifts the pen so the line breaks.
    static const std::string page = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tavimo</title>
<style>
body { font-family: sans-serif; background: #202020; color: #e0e0e0; margin: 1em; }
h1 { font-size: 1.2em; margin: 0 0 0.5em 0; }
#line { padding: 0.2em 0.6em; border-radius: 0.3em; background: #505050; }
#line.online { background: #006000; }
#line.lost, #line.disconnected { background: #a00000; }
#controllers { display: flex; flex-wrap: wrap; gap: 0.8em; margin: 1em 0; }
.controller { background: #303030; padding: 0.6em; border-radius: 0.4em; min-width: 15em; }
.id { font-weight: bold; }
.value { font-family: monospace; font-size: 2em; background: #000000; color: #ffffff; padding: 0 0.3em; text-align: right; }
.unit { margin-left: 0.3em; }
.lamps { display: flex; gap: 0.3em; margin-top: 0.4em; }
.lamp { flex: 1; text-align: center; background: #000000; color: #505050; font-weight: bold; border: 1px solid #505050; }
.lamp.HI.on { background: #ffff00; color: #000000; }
.lamp.GO.on { background: #00ff00; color: #000000; }
.lamp.LO.on { background: #ff8000; color: #000000; }
.alarm { color: #ff4040; font-weight: bold; margin-left: 0.5em; }
canvas { width: 100%; height: 260px; background: #000000; display: block; }
#legend span { margin-right: 1em; }
</style>
</head>
<body>
<h1><span id="title">Tavimo live values</span> <span id="line">-</span> <span id="tick"></span></h1>
<div id="controllers"></div>
<h2 id="trendTitle" style="font-size:1em">Trend (last 5 minutes)</h2>
<canvas id="trend" width="1000" height="260"></canvas>
<div id="legend"></div>
<script>
"use strict";
const ja = (navigator.language || "").toLowerCase().startsWith("ja");
const T = ja ? {title: "Tavimo ライブ値", online: "オンライン", lost: "通信断", disconnected: "サーバ切断",
                waiting: "待機中", trend: "トレンド (直近5分)", tick: "ティック", alarm: "アラーム"}
             : {title: "Tavimo live values", online: "online", lost: "line lost", disconnected: "server disconnected",
                waiting: "waiting", trend: "Trend (last 5 minutes)", tick: "tick", alarm: "ALARM"};
document.documentElement.lang = ja ? "ja" : "en";
document.getElementById("title").textContent = T.title;
document.getElementById("trendTitle").textContent = T.trend;
const lineBox = document.getElementById("line");
lineBox.textContent = T.waiting;
const colours = ["#ffffff", "#00c0ff", "#ff60ff", "#ffc000", "#80ff80", "#ff8080", "#c0c0ff", "#c0ffc0"];
const keepMs = 5 * 60 * 1000;
const history = new Map(); // id -> [[time ms, value]]
const rows = new Map();
let lastTick = 0;

function row(c) {
  let r = rows.get(c.id);
  if (r) return r;
  const box = document.createElement("div");
  box.className = "controller";
  box.id = "controller-" + c.id;
  box.innerHTML = '<div><span class="id" style="color:' + colours[c.id] + '">ID' + c.id + '</span>' +
    '<span class="alarm" id="alarm-' + c.id + '"></span></div>' +
    '<div><span class="value" id="value-' + c.id + '">----</span><span class="unit" id="unit-' + c.id + '"></span></div>' +
    '<div class="lamps"><span class="lamp HI">HI</span><span class="lamp GO">GO</span><span class="lamp LO">LO</span></div>';
  document.getElementById("controllers").appendChild(box);
  r = {box: box, value: box.querySelector(".value"), unit: box.querySelector(".unit"),
       alarm: box.querySelector(".alarm"), lamps: box.querySelectorAll(".lamp")};
  rows.set(c.id, r);
  const key = document.createElement("span");
  key.style.color = colours[c.id];
  key.textContent = "ID" + c.id;
  document.getElementById("legend").appendChild(key);
  return r;
}

function show(v) {
  if (!v || typeof v.tick !== "number" || v.tick <= lastTick) return;
  lastTick = v.tick;
  lineBox.textContent = v.line === "online" ? T.online : T.lost;
  lineBox.className = v.line;
  document.getElementById("tick").textContent = T.tick + " " + v.tick;
  const now = Date.parse(v.time) || Date.now();
  for (const c of v.controllers) {
    const r = row(c);
    // Held: answered, not read again since the last message; the newest
    // value stays as it is shown and is not drawn twice.
    if (c.state === "held") continue;
    r.value.textContent = c.value === null ? "----" : c.value.toFixed(4);
    r.unit.textContent = c.unit;
    r.alarm.textContent = c.judgement === "ALARM" ? T.alarm : "";
    for (const lamp of r.lamps) lamp.classList.toggle("on", lamp.textContent === c.judgement);
    if (!history.has(c.id)) history.set(c.id, []);
    const h = history.get(c.id);
    h.push([now, c.value]);
    while (h.length && h[0][0] < now - keepMs) h.shift();
  }
  draw(now);
}

function draw(now) {
  const canvas = document.getElementById("trend");
  const g = canvas.getContext("2d");
  g.fillStyle = "#000000";
  g.fillRect(0, 0, canvas.width, canvas.height);
  let lo = Infinity, hi = -Infinity;
  for (const h of history.values())
    for (const p of h) if (p[1] !== null) { lo = Math.min(lo, p[1]); hi = Math.max(hi, p[1]); }
  if (lo === Infinity) return;
  if (hi - lo < 1e-9) { hi += 0.5; lo -= 0.5; }
  const pad = (hi - lo) * 0.05;
  lo -= pad; hi += pad;
  const x = t => (t - (now - keepMs)) / keepMs * (canvas.width - 8);
  const y = v => canvas.height - (v - lo) / (hi - lo) * canvas.height;
  g.fillStyle = "#a0a0a0";
  g.font = "12px sans-serif";
  g.fillText(hi.toFixed(4), 4, 14);
  g.fillText(lo.toFixed(4), 4, canvas.height - 4);
  for (const [id, h] of history) {
    g.strokeStyle = colours[id];
    g.beginPath();
    let pen = false; // a missing value breaks the line
    for (const p of h) {
      if (p[1] === null) { pen = false; continue; }
      if (pen) g.lineTo(x(p[0]), y(p[1])); else g.moveTo(x(p[0]), y(p[1]));
      pen = true;
    }
    g.stroke();
    const end = h[h.length - 1];
    g.fillStyle = colours[id];
    if (end && end[1] !== null) g.fillRect(x(end[0]) - 3, y(end[1]) - 3, 6, 6); // the newest value
  }
}

function connect() {
  const ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/api/v1/stream");
  ws.onmessage = e => show(JSON.parse(e.data));
  ws.onclose = () => {
    lineBox.textContent = T.disconnected;
    lineBox.className = "disconnected";
    setTimeout(connect, 2000);
  };
}

fetch("/api/v1/values").then(r => r.ok ? r.json() : null).then(show).catch(() => {}).finally(connect);
</script>
</body>
</html>
)PAGE";
    // The PAGE delimiter lets the script hold quotes and backslashes unescaped; the literal ends
    // only at a closing parenthesis followed by PAGE and a quote, so the page text must never
    // contain that sequence.
    return page;
}

} // namespace tavimo::plant
