#!/usr/bin/env bash
# make fresh-check: the README's two commands on a fresh minimal Debian 12, as a new user would
# try them. A root made by debootstrap gets only make, g++, cmake, git and pkg-config; the
# project's committed HEAD is cloned into the root user's home there; `make test` runs, then
# `make run` in a pseudo-terminal until the calendar shows, and ESC ends it; last, `make package`
# in a clone of its own builds the package and no test.
#
# The prepared root and the packages the project's dependency script downloads are kept in
# FRESH_CHECK_CACHE (default ~/.cache/temporia-fresh-check), so that only the first run fetches
# them; every run works on a copy of the root, thrown away at the end with its mounts. What each
# step prints goes to FRESH_CHECK_LOG (default /var/tmp/temporia-fresh-check.log), and its end
# is shown when the step fails.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm
fresh_packages=(make g++ cmake git pkg-config)
cache=${FRESH_CHECK_CACHE:-$HOME/.cache/temporia-fresh-check}
seed_root=$cache/$suite-root
archives=$cache/apt-archives
log=${FRESH_CHECK_LOG:-/var/tmp/temporia-fresh-check.log}
work=
root=
step="starting"

say() { printf 'fresh-check: %s\n' "$*"; }

# One step of the check: named on the terminal, its output in the log.
run_step() {
  step=$1
  shift
  say "$step"
  printf '\n=== %s\n' "$step" >>"$log"
  "$@" >>"$log" 2>&1
}

# Everything mounted under the root, deepest first; the copy is removed only once none is left,
# and never across into another file system.
clean_up() {
  local status=$?
  trap - EXIT INT TERM
  if [ -n "$root" ]; then
    findmnt -rn -o TARGET | grep -F "$root/" | sort -r | while read -r target; do
      umount -l "$target" || true
    done
  fi
  if [ -n "$work" ]; then
    if findmnt -rn -o TARGET | grep -qF "$root/"; then
      say "left $work in place: something is still mounted in it"
    else
      rm -rf --one-file-system "$work"
    fi
  fi
  if [ $status -ne 0 ]; then
    if [ -s "$log" ]; then tail -n 40 "$log" | sed 's/^/  | /'; fi
    say "FAILED while $step (exit status $status); the whole output is in $log"
  fi
  exit $status
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The mirror this machine's apt takes Debian $suite from, as apt itself reads its sources, in the
# one-line and the deb822 form alike: the suite by the name in the sources, or by the code name
# its release file gives once apt-get update has run.
debian_mirror() {
  {
    apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)'
    apt-get indextargets --format '$(TARGET_OF) $(CODENAME) $(REPO_URI)'
  } 2>/dev/null | awk -v suite="$suite" '$1 == "deb" && $2 == suite { print $3; exit }'
}

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    TERM=xterm-256color DEBIAN_FRONTEND=noninteractive "$@"
}

mount_system() {
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mkdir -p "$archives" "$root/var/cache/apt/archives"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Made once: a minimal root with the fresh machine's packages, renamed into place when complete.
prepare_seed_root() {
  [ -x "$seed_root/usr/bin/g++" ] && return
  local mirror
  step="finding the Debian mirror in this machine's apt sources"
  mirror=$(debian_mirror)
  if [ -z "$mirror" ]; then
    say "this machine's apt has no source for Debian $suite to make the minimal root from: add one"
    say "(a deb line for $suite in /etc/apt/sources.list, or a .sources file in /etc/apt/sources.list.d)"
    exit 1
  fi
  rm -rf --one-file-system "$seed_root.partial"
  mkdir -p "$cache"
  run_step "making a minimal $suite root from $mirror (once; kept in $seed_root)" \
    debootstrap --variant=minbase "$suite" "$seed_root.partial" "$mirror"
  root=$seed_root.partial
  mount_system
  run_step "installing only ${fresh_packages[*]} there" in_root apt-get update
  run_step "installing only ${fresh_packages[*]} there" \
    in_root apt-get install -y --no-install-recommends "${fresh_packages[@]}"
  umount -R "$root/var/cache/apt/archives" "$root/dev" "$root/proc"
  root=
  mv "$seed_root.partial" "$seed_root"
}

# The program in a pseudo-terminal of 80 x 25 until the calendar's status line shows, then ESC.
run_in_a_terminal() {
  python3 - "$root" <<'EOF'
import fcntl, os, select, struct, subprocess, sys, termios, time

root = sys.argv[1]
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
command = ["chroot", root, "/usr/bin/env", "-i", "HOME=/root", "LANG=C.UTF-8",
           "TERM=xterm-256color", "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
           "sh", "-c", "cd /root/temporia && exec make run"]
program = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
os.close(slave)
seen = b""

def read_until(done, seconds):
    global seen
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        if select.select([master], [], [], 0.5)[0]:
            try:
                seen += os.read(master, 65536)
            except OSError:  # the terminal's other side is closed: the program has ended
                break
    return done()

if not read_until(lambda: b"NOTEFILE.TPR" in seen and b"Daily Appointment Calendar" in seen, 600):
    program.kill()
    sys.stderr.write(seen.decode("utf-8", "replace")[-3000:] + "\nthe calendar did not show\n")
    sys.exit(1)
# The calendar throws away keys typed while it draws; the clock's next tick says it waits for one.
for _ in range(3):
    shown = len(seen)
    read_until(lambda: len(seen) > shown, 3)
    os.write(master, b"\x1b")
    read_until(lambda: program.poll() is not None, 5)
    try:
        sys.exit(program.wait(timeout=1))
    except subprocess.TimeoutExpired:
        pass
program.kill()
sys.exit("ESC did not end the calendar")
EOF
}

if [ "$(id -u)" -ne 0 ]; then
  say "needs root (debootstrap, chroot and mounts)"
  exit 1
fi
: >"$log"
if ! command -v debootstrap >/dev/null; then
  run_step "installing debootstrap" apt-get install -y --no-install-recommends debootstrap
fi

started=$(date +%s)
prepare_seed_root

work=$(mktemp -d /var/tmp/temporia-fresh-check.XXXXXX)
root=$work/root
run_step "copying the minimal root" cp -a "$seed_root" "$root"
mount_system

run_step "cloning the project into /root/temporia" \
  git -C "$source_dir" clone --bare --no-local . "$root/tmp/temporia.git"
run_step "cloning the project into /root/temporia" in_root git clone /tmp/temporia.git /root/temporia
say "$(in_root git -C /root/temporia log -1 --format='testing %h %s')"

run_step "make test in the fresh root" in_root sh -c 'cd /root/temporia && make test'
run_step "make run in a pseudo-terminal, until the calendar shows, then ESC" run_in_a_terminal
run_step "make package in a clone of its own, building no test" in_root sh -c \
  'git clone -q /tmp/temporia.git /root/package && cd /root/package && make package &&
   ls build/temporia_*.deb && test ! -e build/tests && test ! -e build/bench'
say "make test, make run and make package passed on a fresh $suite in $(($(date +%s) - started)) s"
