#!/usr/bin/env bash
# Proves the README's two commands on a machine that has nothing but git and make:
# bootstraps a minimal Debian 12 root into a folder, clones this repository into it at
# the current commit and runs `make run` and `make test` inside it (chroot), timing each.
# Needs root and the network (the Debian mirror); not run by CI.
#
#   tools/fresh_debian_check.sh <root folder>
#
# Variables: JOBS (parallel jobs of both commands, default 3), MIRROR (default
# http://deb.debian.org/debian), KEEP_ROOT=1 keeps the root folder afterwards,
# COMMANDS ("run test" by default; "test" proves the test command alone).
# The folder must not exist or be empty; it is deleted at the end unless KEEP_ROOT=1.
set -euo pipefail

readonly SUITE=bookworm
readonly MIRROR=${MIRROR:-http://deb.debian.org/debian}
readonly JOBS=${JOBS:-3}
readonly CLONE_IN_ROOT=/root/project

if [ $# -ne 1 ]; then
    echo "usage: $0 <root folder>" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: debootstrap and chroot need root" >&2
    exit 2
fi

root=$(realpath -m "$1")
repository=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repository" rev-parse HEAD)
if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
    echo "$0: $root exists and is not empty" >&2
    exit 2
fi

mounted=()

# A backstop: processes that escaped the namespace would keep the root's /dev busy;
# they are ended before the file systems are unmounted.
end_processes_in_root() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        if [ "$(readlink "$link" 2>/dev/null)" = "$root" ]; then
            kill -TERM "$pid" 2>/dev/null || true
        fi
    done
    sleep 1
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        if [ "$(readlink "$link" 2>/dev/null)" = "$root" ]; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
}

# unshare ignores SIGTERM while it waits; only SIGKILL ends it, and that reaches the
# namespace's first process through --kill-child.
root_shell=
end_root_shell() {
    if [ -n "$root_shell" ]; then
        kill -KILL "$root_shell" 2>/dev/null || true
        wait "$root_shell" 2>/dev/null || true
        root_shell=
    fi
}

unmount_all() {
    local i
    end_root_shell
    end_processes_in_root
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
    done
    mounted=()
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    unmount_all
    if [ "${KEEP_ROOT:-0}" != 1 ] && [ -d "$root" ]; then
        # Only when nothing is mounted below it any more: never delete through a mount.
        if ! grep -q " $root/" /proc/self/mounts; then
            rm -rf --one-file-system "$root"
        else
            echo "$0: $root still has mounts; left in place" >&2
        fi
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_into_root() {
    local what=$1 where=$root$2
    shift 2
    mount "$@" "$what" "$where"
    mounted+=("$where")
}

elapsed() {
    local start=$1
    echo "$(($(date +%s) - start)) s"
}

if ! command -v debootstrap >/dev/null; then
    echo "== installing debootstrap on this host"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

echo "== bootstrapping Debian 12 ($SUITE) from $MIRROR into $root"
mkdir -p "$root"
start=$(date +%s)
debootstrap --variant=minbase --include=git,make,ca-certificates "$SUITE" "$root" "$MIRROR"
echo "== bootstrap took $(elapsed "$start")"

echo "== cloning $repository at $commit"
git clone --quiet --no-local "$repository" "$root$CLONE_IN_ROOT"
git -C "$root$CLONE_IN_ROOT" checkout --quiet --detach "$commit"
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount_into_root /sys /sys --rbind
mount --make-rslave "$root/sys"
mount_into_root /dev /dev --rbind
mount --make-rslave "$root/dev"

# A new user's shell: nothing of this host's environment but the jobs. It runs as
# the first process of its own PID namespace, so that when it ends (or is killed
# by end_root_shell), the kernel ends everything it left running in the root
# (a sound server, a virtual display) and nothing keeps the root's mounts busy.
in_root() {
    exec unshare --pid --fork --kill-child --mount-proc="$root/proc" \
        chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM=dumb JOBS="$JOBS" \
        /bin/bash -c "cd $CLONE_IN_ROOT && $1"
}

for target in ${COMMANDS:-run test}; do
    command="make $target"
    echo "== $command (JOBS=$JOBS)"
    start=$(date +%s)
    # In the background, so that a signal to this script is handled at once.
    in_root "$command" &
    root_shell=$!
    wait "$root_shell"
    root_shell=
    echo "== $command passed in $(elapsed "$start")"
done
echo "== ${COMMANDS:-run test}: passed on a fresh Debian 12 root"
