#!/usr/bin/env bash
# Makes the README's pictures: the viewer on its sample pictures, shown by
# the sdl device on an Xvfb screen 640 px wide and read back with
# ImageMagick's import, in four stereo modes, and side by side again with the
# Delete box up (seen whole by each eye); then a 3840 x 1080 picture with
# fine print on a 960 x 540 screen, in the display mode's resolution and in
# the screen's own.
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

# capture PROGRAM SCREEN NAME KEY [VARIABLE=VALUE...]: the program on an
# Xvfb screen of that size with those variables, KEY pressed (when not
# empty) once the picture is up, the screen written to NAME.png.
capture() {
  local program="$1" screen="$2" name="$3" key="$4" display
  shift 4
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  read -r -u 3 display
  exec 3<&-
  rm -f "$work/trace"
  env DISPLAY=":$display" SDL_AUDIODRIVER=dummy OCULVIEW_DEVICE=sdl OCULVIEW_TRACE="$work/trace" "$@" "$program" &
  viewer=$!
  for _ in $(seq 100); do
    grep -q '"present"' "$work/trace" 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  if [ -n "$key" ]; then
    DISPLAY=":$display" xdotool key "$key"
    for _ in $(seq 100); do
      grep -q '"message-box"' "$work/trace" 2>/dev/null && break
      sleep 0.1
    done
    sleep 1
  fi
  DISPLAY=":$display" import -window root -depth 8 -strip "PNG24:$out/$name.png"
  kill "$viewer"; wait "$viewer" 2>/dev/null || true
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
  viewer=; xvfb=
}

# mode, the screen its frame fills exactly, the picture's name and the key
# pressed before the capture
for entry in anaglyph:640x480:anaglyph: anaglyph-green-magenta:640x480:anaglyph-green-magenta: \
             anaglyph-amber-blue:640x480:anaglyph-amber-blue: side-by-side:640x240:side-by-side: \
             side-by-side:1280x480:delete-box:Delete; do
  IFS=: read -r mode screen name key <<<"$entry"
  capture "$work/oculview" "$screen" "$name" "$key" OCULVIEW_STEREO="$mode"
done

# The same picture at the display mode's resolution and at the screen's own.
mkdir "$work/fine"
cp "$build/src/oculview" "$work/fine/"
for eye in right left; do
  convert -size 1920x1080 gradient:'#203050-#d08040' -fill white -font DejaVu-Sans \
    -pointsize 18 -annotate +80+120 "Fine print, 18 px: the $eye eye at 1920 x 1080" \
    -pointsize 12 -annotate +80+160 "12 px: 0123456789 abcdefghijklmnopqrstuvwxyz" \
    -pointsize 48 -annotate +80+300 "OculView" "$work/$eye.png"
done
convert "$work/right.png" "$work/left.png" +append -quality 92 "jpg:$work/fine/fine-print.jps"
for resolution in mode native; do
  capture "$work/fine/oculview" 960x540 "resolution-$resolution" "" OCULVIEW_STEREO=left \
    OCULVIEW_RESOLUTION="$resolution"
done
