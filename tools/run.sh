#!/usr/bin/env bash
# Builds the viewer, puts it into build/samples together with sample stereo
# pictures, the stereo test card (testcard.jps) and the German dialogs, and
# starts it there.
#
# With a display it opens full screen on it: browse with Page Up / Page Down,
# quit with Escape. Without one (no DISPLAY or WAYLAND_DISPLAY, or
# OCULVIEW_DEVICE=headless) it runs headless through every picture and writes
# what each eye saw, and the screen, to PNG files in build/samples/captures.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target oculview make_samples

samples="$build/samples"
mkdir -p "$samples"
cp "$build/src/oculview" "$build/src/testcard.jps" "$samples/"
for dll in "$build"/src/OCULV_*.dll; do
  [ -e "$dll" ] && cp "$dll" "$samples/"
done
"$build/tools/samples/make_samples" "$samples"

if [ -z "${OCULVIEW_DEVICE:-}" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export OCULVIEW_DEVICE=headless
fi

if [ "${OCULVIEW_DEVICE:-sdl}" != headless ]; then
  exec "$samples/oculview" "$@"
fi

captures="$samples/captures"
rm -rf "$captures"
mkdir -p "$captures"
count=$(find "$samples" -maxdepth 1 \( -iname '*.jps' -o -iname '*.bmp' -o -iname '*.mpo' \) | wc -l)
script="$captures/script.txt"
{
  echo "# Page through every picture, capturing both eyes and the screen."
  for i in $(seq 1 "$count"); do
    echo "eyes $captures/picture-$i-eyes.png"
    echo "screen $captures/picture-$i-screen.png"
    echo "key NEXT"
  done
  echo "key ESCAPE"
} >"$script"

OCULVIEW_SCRIPT="$script" OCULVIEW_TRACE="$captures/trace.jsonl" "$samples/oculview" "$@"
echo "No display here, so the viewer ran headless over $count sample pictures."
echo "What each eye saw (left eye in the left half) and the screen in the"
echo "${OCULVIEW_STEREO:-anaglyph} stereo mode are in $captures:"
ls "$captures"/*.png
