#!/usr/bin/env bash
# Takes the screenshots in docs/ of the real program in a light and a dark
# desktop palette: main-window, joining and output-settings (.png for the
# light palette, -dark.png for the dark one). Each runs in a real X server
# (Xvfb) with a window manager (openbox) drawing the frame; the palette comes
# from GTK's Adwaita or Adwaita:dark through Qt's gtk3 platform theme, as on a
# GNOME desktop. Captured with ImageMagick's import.
# Needs a build in build/ and the packages xvfb, xauth, imagemagick, openbox,
# ffmpeg and qt6-gtk-platformtheme.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cmake --build "$root/build" --target corvane_screenshot_scenes >/dev/null
scenes="$root/build/tests/app/corvane_screenshot_scenes"
[[ -x "$root/build/Corvane/corvane" ]] || { echo "build first: build/Corvane/corvane is missing" >&2; exit 1; }
work="$(mktemp -d /tmp/XXXX)" # short, so the listed paths fit their column
trap 'rm -rf "$work"' EXIT

videos="$work/Home Videos"
mkdir -p "$videos"
clip() { # name size rate seconds
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=$2:rate=$3:duration=$4" \
        -f lavfi -i "sine=duration=$4" -shortest "$videos/$1"
}
clip "Beach day - arrival.avi" 640x360 25 12.4
clip "Beach day - sand castle.mp4" 1280x720 30 8.2
clip "Harbour at sunset.mov" 854x480 30 15.6
clip "Dinner with friends.mpg" 720x480 25 6.8
clips=("$videos/Beach day - arrival.avi" "$videos/Beach day - sand castle.mp4"
       "$videos/Harbour at sunset.mov" "$videos/Dinner with friends.mpg")

# shoot SCENE GTK_THEME OUTPUT: a fresh copy of the application folder each
# time, so neither the build's Preferences.ini nor an earlier shot is touched.
shoot() {
    local scene="$1" theme="$2" out="$3"
    rm -rf "$work/Corvane" "$work/id"
    cp -a "$root/build/Corvane" "$work/Corvane"
    rm -rf "$work/Corvane/temp"
    printf '[Main]\nVersion=1.5\nOutput File=%s\n' "$work/Holiday 2026.avi" \
        >"$work/Corvane/Preferences.ini"
    QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME="$theme" NO_AT_BRIDGE=1 \
        xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        openbox >/dev/null 2>&1 &
        sleep 1
        "$0" "$1" "$2/Corvane" "${@:4}" >"$2/id" 2>/dev/null &
        app=$!
        for _ in $(seq 600); do [[ -s "$2/id" ]] && break; sleep 0.1; done
        sleep 0.5
        id="$(head -n1 "$2/id")"
        [[ -n "$id" ]] && import -frame -window "$id" "$3"
        kill "$app"
        wait "$app" 2>/dev/null || true
    ' "$scenes" "$scene" "$work" "$out" "${clips[@]}"
    echo "Wrote ${out#"$root/"}"
}

for scene in main-window joining output-settings; do
    name="$scene"
    [[ "$scene" == main-window ]] && scene=main
    shoot "$scene" Adwaita "$root/docs/$name.png"
    shoot "$scene" Adwaita:dark "$root/docs/$name-dark.png"
done
