#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a fresh Debian 12, as a new contributor's machine is: a minimal root made by
# debootstrap, with nothing beyond Debian's required packages, sudo and git, and an ordinary
# user "contributor" who may use sudo. The checkout's HEAD is cloned into that user's home and
# the command runs there as that user. A package the setup script forgets, or a test that
# quietly needs root, fails here and not on a machine that has grown what it needs.
#   tests/support/fresh-root.sh COMMAND [ARGUMENT...]
# Needs root and debootstrap. The root is the command's own: a mount and process namespace
# whose "/" is the new root (pivot_root, not chroot, so user namespaces work inside it as on
# a real machine), and every process of the run ends with it. The bare root is made once and
# kept as a tarball in $BRELMOOR_ROOT_CACHE (default /var/cache/brelmoor); each run unpacks a
# copy of its own. Exit status: the command's; 2 when no root could be made.
set -euo pipefail
[ $# -gt 0 ] || { sed -n '3,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
die() { echo "fresh-root: $*" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || die "making a root needs root"
command -v debootstrap >/dev/null || die "making a root needs debootstrap (Debian package debootstrap)"
checkout=$(git rev-parse --show-toplevel 2>/dev/null) || die "run it from the project's checkout"

cache=${BRELMOOR_ROOT_CACHE:-/var/cache/brelmoor}
base=$cache/debian-12-base.tar
# The system users that the tests make get ids of their own, apart from this machine's: the
# kernel counts a user's processes by id, across every root.
user=contributor uid=1950
mkdir -p "$cache"

# The first Debian archive this machine's apt reads, deb822 or one-line sources.
mirror() {
    {
        sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
        awk '$1 == "deb" { print $2 }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
    } | grep -v -e security -e '^$' | head -n1 || true
}

makeBase() {
    local archive made
    archive=$(mirror)
    [ -n "$archive" ] || die "no Debian archive in this machine's apt sources"
    made=$(mktemp -d "$cache/base.XXXXXX")
    echo "fresh-root: making a bare Debian 12 from $archive" >&2
    if ! debootstrap --variant=minbase --include=sudo,git,ca-certificates bookworm "$made" "$archive" \
        >"$cache/debootstrap.log" 2>&1; then
        rm -rf "$made"
        die "debootstrap failed; its log is $cache/debootstrap.log"
    fi
    {
        echo "deb $archive bookworm main"
        echo "deb $archive bookworm-updates main"
        echo "deb http://security.debian.org/debian-security bookworm-security main"
    } >"$made/etc/apt/sources.list"
    sed -i 's/^#\{0,1\} *SYS_UID_MIN.*/SYS_UID_MIN 950/; s/^#\{0,1\} *SYS_UID_MAX.*/SYS_UID_MAX 999/
            s/^#\{0,1\} *SYS_GID_MIN.*/SYS_GID_MIN 950/; s/^#\{0,1\} *SYS_GID_MAX.*/SYS_GID_MAX 999/' \
        "$made/etc/login.defs"
    chroot "$made" useradd --create-home --uid "$uid" --shell /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$made/etc/sudoers.d/$user"
    tar -C "$made" -cf "$base.new" .
    mv "$base.new" "$base"
    rm -rf "$made"
}
# One run at a time makes the bare root; the others wait for it.
exec 8>"$cache/lock"
flock 8
[ -s "$base" ] || makeBase
flock -u 8

root=$(mktemp -d /var/tmp/brelmoor-root.XXXXXX)
trap 'rm -rf "$root"' EXIT
tar -C "$root" -xf "$base"
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
git clone -q "$checkout" "$root/home/$user/project"
chown -R "$uid:$uid" "$root/home/$user/project"

# Inside the namespaces: the kernel's file systems, a /tmp and a /run as a booted machine has
# them, then the new root becomes "/" and the old one is let go.
inside='
set -euo pipefail
root=$1 user=$2
shift 2
mount --make-rprivate /
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
for d in sys dev dev/pts dev/shm; do mount --rbind "/$d" "$root/$d"; done
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mount -t tmpfs -o mode=755 tmpfs "$root/run"
mkdir -p "$root/run/lock" "$root/run/user" "$root/.old-root"
cd "$root"
pivot_root . .old-root
umount -l /.old-root
rmdir /.old-root
cd /
home=/home/$user
# The PATH is the one Debian gives an ordinary user, without the sbin folders.
set +e
runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    TERM="${TERM:-dumb}" LANG=C.UTF-8 CI="${CI:-}" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    bash -c "cd \"\$HOME/project\" && exec \"\$@\"" fresh-root "$@"
'
echo "fresh-root: running $* as $user on a fresh Debian 12" >&2
status=0
unshare --mount --pid --fork bash -c "$inside" inside "$root" "$user" "$@" || status=$?
echo "fresh-root: $* ended with status $status" >&2
exit "$status"
