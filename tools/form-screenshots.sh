#!/bin/sh
# Saves a picture of the main window for every tab page, as the program shows it.
# Usage: tools/form-screenshots.sh [OUTPUT_FOLDER] [BUILD_FOLDER] [--form] [FONT_FAMILY [POINT_SIZE]]
# Builds the formshots helper in BUILD_FOLDER (default: build) and runs it under Xvfb.
# With --form the form alone is drawn, as uic builds it (see tools/formshots/main.cpp).
# The pages are drawn with the font the program uses; with a font (e.g.
# "DejaVu Sans" 9) they are drawn with that one instead.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-form-shots}
build=${2:-$here/build}
shift $(( $# < 2 ? $# : 2 ))
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja
fi
cmake --build "$build" --target formshots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" "$build/tools/formshots/formshots" "$out" "$@"
