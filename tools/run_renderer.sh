#!/bin/bash
# Runs the built renderer with its own settings store, log folder, working folder and
# drives under the given run folder: in a window (screensaver mode, input ends it) when
# DISPLAY is set, else headless on the GL backend with "/TESTINGMODE=4,3,5" (or the
# numbers of GLIMM_TESTING_MODE), after which it prints the paths of the shots. Both
# programs are linked into the system folder of drive C: there, as Windows installs a
# screensaver, and the store names the build's bin folder as the installation folder
# ("AppPath"), so the renderer's S key starts the screensaver entry program and its Run
# finds the renderer.
#
#   tools/run_renderer.sh <build folder> <run folder>
set -euo pipefail

build=$(realpath "$1")
run=$(realpath -m "$2")
program="$build/bin/Glimm Wyldra 3D Screensaver.exe"
entry_program="$build/bin/Glimm Wyldra 3D Screensaver.scr"
system_folder="$run/drives/c/Windows/System32"
mkdir -p "$run/registry" "$run/logs" "$run/work" "$run/objects" "$system_folder"
ln -sfn "$program" "$system_folder/$(basename "$program")"
ln -sfn "$entry_program" "$system_folder/$(basename "$entry_program")"

# A registry token: "=" then the bytes, "%XX" for blanks, unprintable bytes and "%".
token() {
    local text=$1 out="=" i c
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case "$c" in
            [!\ %]) out+="$c" ;;
            *) out+=$(printf '%%%02x' "'$c") ;;
        esac
    done
    printf '%s' "$out"
}

# The maker's flags: the log goes to the run folder; the installation folder. Kept when
# the store exists, so settings changed in the settings program stay.
store="$run/registry/HKEY_LOCAL_MACHINE.reg"
if [ ! -f "$store" ]; then
    {
        echo "glimm-registry 1"
        echo "key"
        echo "key $(token Software)"
        echo "key $(token Software) $(token Tarnwick)"
        echo "value 1 $(token LogsRootDir) $(token "$run/logs")"
        echo "key $(token Software) $(token Tarnwick) $(token "Glimm Wyldra 3D Screensaver")"
        echo "value 1 $(token AppPath) $(token "${build//\//\\}\\bin")"
    } >"$store"
fi

export GLIMM_REGISTRY_DIR="$run/registry"
export GLIMM_OBJECTS_DIR="$run/objects"
export GLIMM_DRIVE_ROOT="$run/drives"
cp -f "$build/bin/NewFont.fnt" "$build/bin/SmallFont.fnt" "$run/work/"
cd "$run/work"
if [ -n "${DISPLAY:-}" ]; then
    "$program" /s
    echo "Log: $run/logs/Glimm Wyldra.log"
else
    rm -f "$run/work/Glimm Wyldra"*.jpg
    GLIMM_RENDER_BACKEND=gl "$program" "/TESTINGMODE=${GLIMM_TESTING_MODE:-4,3,5}"
    echo "Log: $run/logs/Glimm Wyldra.log"
    echo "Shots:"
    ls -1 "$run/work/Glimm Wyldra"*.jpg
fi
