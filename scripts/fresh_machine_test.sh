#!/usr/bin/env bash
# Runs the README's test command on a fresh Debian 12 machine: a minimal root
# (mmdebstrap's minbase: the essential packages and apt, nothing of the project's)
# made from this machine's apt sources, a clean clone of the current commit copied
# in, and scripts/test.sh run there as root, without a display, with no input.
# Whatever the project needs, its scripts must install there.
#
#   scripts/fresh_machine_test.sh [--keep] [--cold] [--work DIR] [--command CMD]
#
#   --keep      keep the root and its build afterwards (they are removed otherwise)
#   --cold      compile everything afresh; by default the root shares this machine's
#               ccache, whose entries are looked up by the preprocessed sources, so a
#               header the root lacks still fails as it would without the cache
#   --work DIR  make the root under DIR (default: a new folder in ${TMPDIR:-/var/tmp})
#   --command CMD  run CMD in the clone instead of scripts/test.sh (e.g. to try one test)
#
# Needs root (the root's packages are installed with chroot). Everything is mounted
# in a mount and process namespace of its own: when the script ends, however it
# ends, the kernel takes the mounts and every process started inside with it.
# Exit status: that of the test command; 2 for a wrong command line.
set -euo pipefail

keep=0
cold=0
work_parent=${TMPDIR:-/var/tmp}
command=scripts/test.sh
while [ $# -gt 0 ]; do
  case "$1" in
  --keep) keep=1 ;;
  --cold) cold=1 ;;
  --work)
    work_parent=${2:?--work wants a folder}
    shift
    ;;
  --command)
    command=${2:?--command wants a command}
    shift
    ;;
  *)
    sed -n '8,15p' "$0" >&2
    exit 2
    ;;
  esac
  shift
done

repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_machine_test.sh: run as root (sudo $0)" >&2
  exit 2
fi
"$repo/scripts/deps.sh" --fresh-machine

commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are not tested; the root gets commit $commit"
fi

work=$(mktemp -d "$work_parent/derovar-fresh-XXXXXX")
log=$work.log
inside=
cleanup() {
  # unshare ignores SIGINT and SIGTERM while it waits; killed, it takes its child,
  # the namespace's first process, with it, and the namespace's processes and
  # mounts go with that.
  if [ -n "$inside" ] && kill -0 "$inside" 2>/dev/null; then
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  if [ "$keep" -eq 1 ]; then
    echo "kept: $work/root (the clone is $work/root$repo)"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$(date +%s)
echo "fresh machine in $work (log: $log)"

# The clone: the current commit's files only, as a user's clone has them.
git clone -q --no-local "$repo" "$work/clone"
git -C "$work/clone" checkout -q --detach "$commit"

ccache_dir=
if [ "$cold" -eq 0 ] && command -v ccache >/dev/null; then
  ccache_dir=$(ccache -k cache_dir)
  mkdir -p "$ccache_dir"
fi

# The inside: made, mounted and run in a private mount namespace, as PID 1 of a
# process namespace of its own.
unshare --mount --propagation private --pid --fork --kill-child=SIGKILL -- \
  env WORK="$work" CCACHE_HOST_DIR="$ccache_dir" COMMAND="$command" CLONE="$repo" bash -euo pipefail -c '
root=$WORK/root
# A minimal Debian 12 from the sources this machine installs from.
mmdebstrap --variant=minbase --mode=root --quiet bookworm "$root" /etc/apt/sources.list.d/debian.sources
cp /etc/resolv.conf "$root/etc/resolv.conf"
# At the path this checkout has here: the test build names some of its folders in
# its compiler options, and the shared cache then finds what this checkout compiled.
mkdir -p "$(dirname "$root$CLONE")"
mv "$WORK/clone" "$root$CLONE"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t tmpfs -o mode=755,size=64m dev "$root/dev"
for d in null zero full random urandom tty; do
  touch "$root/dev/$d"
  mount --bind "/dev/$d" "$root/dev/$d"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir -p "$root/dev/shm" "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmp "$root/tmp"
if [ -n "$CCACHE_HOST_DIR" ]; then
  mkdir -p "$root/root/.cache/ccache"
  mount --bind "$CCACHE_HOST_DIR" "$root/root/.cache/ccache"
fi

# A root login on a machine without a display: no variables of this session.
exec chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb \
  bash -c "cd \"\$0\" && $COMMAND" "$CLONE" </dev/null
' >"$log" 2>&1 &
inside=$!
# Progress on the terminal; the whole output is in the log. The wait is the
# builtin one, so that an interrupt is acted on at once.
tail -n +1 -f "$log" --pid="$inside" 2>/dev/null |
  grep --line-buffered -E "^(Installing|[0-9]+% tests|Total Test time|The following tests)" &
status=0
wait "$inside" || status=$?

elapsed=$(($(date +%s) - start))
tail -n 30 "$log"
echo
if [ "$status" -eq 0 ]; then
  echo "fresh machine: $command passed at $commit in $((elapsed / 60)) min $((elapsed % 60)) s; log: $log"
else
  echo "fresh machine: $command FAILED (status $status) at $commit after $((elapsed / 60)) min; log: $log"
fi
exit "$status"
