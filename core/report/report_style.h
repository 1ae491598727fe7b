// The report's style sheet, inline in its head: A4 pages, the tables and the
// colours of the chart elements (data, centre, control and specification
// limits, violation marks, histogram bars and normal curve).
#pragma once

#include <string_view>

namespace tavimo::report {

// The class names here must match those the code writes: the SVG classes (title, frame, grid,
// tick, ylabel, xlabel, xname, yname, series, lvl, lvltext, vlvltext) and a Level's cls (cl, ucl,
// lcl, lsl, usl, target, base), as well as the table classes info, header and signoff. If one side
// is renamed, that element is drawn unstyled. Each controller section starts a new printed page
// except the first, and charts and sign-off are kept from splitting across pages. The print rules
// drop the screen padding and width cap so the page uses the A4 margins set by @page.
inline constexpr std::string_view kReportStyle = R"(
@page { size: A4; margin: 12mm 12mm 14mm 12mm; }
* { box-sizing: border-box; }
body { font-family: "Noto Sans", "Noto Sans CJK JP", "IPAexGothic", "DejaVu Sans", sans-serif; font-size: 9.5pt;
  color: #1b1f24; max-width: 186mm; margin: 0 auto; padding: 6mm 0; background: #fff; }
h1 { font-size: 17pt; margin: 0 0 3mm; padding-bottom: 1.5mm; border-bottom: 2px solid #1f3a5f; color: #1f3a5f; }
h2 { font-size: 13pt; margin: 0 0 2.5mm; padding: 1.2mm 2mm; background: #1f3a5f; color: #fff; }
h3 { font-size: 10pt; margin: 3mm 0 1.5mm; color: #1f3a5f; }
table { border-collapse: collapse; font-size: 8.8pt; }
th, td { border: 1px solid #b9c1cc; padding: 1.1mm 2mm; text-align: left; vertical-align: top; }
td { overflow-wrap: anywhere; }
th { background: #eef1f5; font-weight: 600; }
td.num { text-align: right; font-variant-numeric: tabular-nums; word-break: break-all; }
table.info { width: 100%; margin-bottom: 4mm; }
table.info th { width: 32mm; }
.files div { word-break: break-all; }
table.header td { white-space: pre-wrap; }
.signoff { break-inside: avoid; page-break-inside: avoid; margin-top: 6mm; }
table.signoff { width: 100%; }
table.signoff th { width: 32mm; }
table.signoff td { height: 11mm; }
section.controller { break-before: page; page-break-before: always; }
section.controller:first-of-type { break-before: auto; page-break-before: auto; }
.tables { display: flex; gap: 5mm; align-items: flex-start; break-inside: avoid; margin-bottom: 2mm; }
.tables > div { flex: 1 1 0; min-width: 0; }
.tables table { width: 100%; table-layout: fixed; }
table.settings th { width: 38%; }
table.capability th { width: 58%; }
table.limits th:first-child { width: 16%; }
.note { color: #555; font-style: italic; margin: 1mm 0; }
.note.warning { color: #b00020; font-style: normal; font-weight: bold; }
.charts p { margin-top: 0; }
svg { display: block; width: 100%; height: auto; margin: 0 0 1mm; break-inside: avoid; page-break-inside: avoid; }
svg text { font-size: 10px; fill: #2b3038; }
svg .title { font-size: 12px; font-weight: bold; fill: #1f3a5f; }
svg .ylabel { text-anchor: end; }
svg .xlabel, svg .xname { text-anchor: middle; }
svg .yname { text-anchor: middle; fill: #555; }
svg .frame { fill: none; stroke: #59606b; stroke-width: 1; }
svg .grid { stroke: #e6e9ee; stroke-width: 1; }
svg .tick { stroke: #59606b; stroke-width: 1; }
svg .series { fill: none; stroke: #1f5fa8; stroke-width: 1.2; stroke-linejoin: round; }
svg .dot { fill: #1f5fa8; }
svg .vm { fill: none; stroke: #d0021b; stroke-width: 7; stroke-linecap: round; }
svg .lvl { stroke-width: 1.2; fill: none; }
svg .lvl.cl { stroke: #2e7d32; }
svg .lvl.ucl, svg .lvl.lcl { stroke: #e07000; stroke-dasharray: 6 3; }
svg .lvl.lsl, svg .lvl.usl { stroke: #7b1fa2; stroke-width: 1.5; }
svg .lvl.target { stroke: #7b1fa2; stroke-dasharray: 2 3; }
svg .lvl.base { stroke: #455a64; stroke-dasharray: 4 2; }
svg .lvltext.cl { fill: #2e7d32; }
svg .lvltext.ucl, svg .lvltext.lcl { fill: #b85c00; }
svg .lvltext.lsl, svg .lvltext.usl, svg .lvltext.target,
svg .vlvltext.lsl, svg .vlvltext.usl, svg .vlvltext.target { fill: #7b1fa2; }
svg .bar { fill: #a9c9ea; stroke: #4f86c0; stroke-width: 0.6; }
svg .normal { fill: none; stroke: #c2185b; stroke-width: 1.6; }
svg .fit { stroke: #c2185b; stroke-width: 1.6; }
svg .meanbias { fill: #e07000; stroke: #8a4500; stroke-width: 0.8; }
table.references { width: 100%; margin-bottom: 2mm; }
table.violations { width: 100%; font-size: 8pt; }
table.violations td, table.violations th { padding: 0.6mm 1.5mm; }
table.violations td.num, table.violations td.time { white-space: nowrap; word-break: normal; }
table.violations tr { break-inside: avoid; }
table.violation-counts { margin-bottom: 3mm; font-size: 8pt; }
table.violation-counts caption { text-align: left; font-weight: bold; padding-bottom: 1mm; }
table.violation-counts td, table.violation-counts th { padding: 0.6mm 1.5mm; }
@media print {
  body { padding: 0; max-width: none; }
  th, td { padding: 0.7mm 1.6mm; }
  h1 { font-size: 15pt; }
}
footer { margin-top: 4mm; color: #666; font-size: 8pt; }
)";

} // namespace tavimo::report
