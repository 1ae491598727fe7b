#!/usr/bin/env bash
# Takes the user manual's screenshots: every window of the program on a
# simulated line, in English and Japanese, under a virtual X display, into
# docs/manual/images (PNG, reduced to 256 colours to stay small).
#
# Usage: scripts/screenshots.sh [BUILD_DIR, default build/default]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/default}" && pwd)"
tool="$build/tools/screenshots/tavimo-screenshots"
out="$here/docs/manual/images"
[ -x "$tool" ] || { echo "build the target tavimo-screenshots first"; exit 2; }
mkdir -p "$out"
# The file dialogs open in a folder of sample settings files.
samples="$(mktemp -d)/Settings"
mkdir -p "$samples" && touch "$samples/line1.TSD" "$samples/line2.TSD" "$samples/spare-heads.TSD"
cd "$samples"
for lang in en ja; do
  # A configuration folder of its own: no earlier state is read.
  XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$tool" "$lang" "$out"
done
# Screenshots are flat-coloured: a palette keeps them small.
if command -v mogrify >/dev/null; then
  mogrify -colors 256 +dither -define png:compression-level=9 "$out"/*.png
fi
ls -l "$out"
