#!/bin/bash
# Opens the settings dialog of the built screensaver entry program (no switch: the
# Configure mode) on the display, with the settings store, objects and drives of the
# run folder that tools/run_renderer.sh uses, so the renderer of `make run` reads what
# the dialog saved.
#
#   tools/run_settings.sh <build folder> <run folder>
set -euo pipefail

build=$(realpath "$1")
run=$(realpath -m "$2")
entry_program="$build/bin/Glimm Wyldra 3D Screensaver.scr"

if [ -z "${DISPLAY:-}" ]; then
    echo "The settings dialog needs a display: set DISPLAY." >&2
    exit 1
fi
mkdir -p "$run/registry" "$run/objects" "$run/drives"
export GLIMM_REGISTRY_DIR="$run/registry"
export GLIMM_OBJECTS_DIR="$run/objects"
export GLIMM_DRIVE_ROOT="$run/drives"
"$entry_program"
