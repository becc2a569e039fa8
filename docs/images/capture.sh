#!/usr/bin/env bash
# Makes the README's pictures: the viewer on its sample pictures, shown by
# the sdl device on an Xvfb screen 640 px wide and read back with
# ImageMagick's import, in four stereo modes.
#
#   docs/images/capture.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
out="$PWD/docs/images"
work="$(mktemp -d)"
cleanup() {
  [ -n "${viewer:-}" ] && kill "$viewer" 2>/dev/null && wait "$viewer" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$build/src/oculview" "$work/"
"$build/tools/samples/make_samples" "$work" >/dev/null

# mode and the screen its frame fills exactly
for entry in anaglyph:640x480 anaglyph-green-magenta:640x480 anaglyph-amber-blue:640x480 side-by-side:640x240; do
  mode="${entry%%:*}"
  screen="${entry#*:}"
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  read -r -u 3 display
  exec 3<&-
  rm -f "$work/trace"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy OCULVIEW_DEVICE=sdl OCULVIEW_STEREO="$mode" \
    OCULVIEW_TRACE="$work/trace" "$work/oculview" &
  viewer=$!
  for _ in $(seq 100); do
    grep -q '"present"' "$work/trace" 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  DISPLAY=":$display" import -window root -depth 8 -strip "PNG24:$out/$mode.png"
  kill "$viewer"; wait "$viewer" 2>/dev/null || true
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
  viewer=; xvfb=
done
