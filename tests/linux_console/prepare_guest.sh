#!/usr/bin/env bash
# Makes what the Linux console test boots: the distribution's kernel, fetched once as a
# package and kept in CACHE_DIR, and an initramfs in OUT_DIR with the static busybox, the
# program, the shared libraries it needs and the guest's init. Prints the kernel's path. When
# something it needs is missing it prints "skipped: ..." and exits 3.
set -euo pipefail
cache=${1:?usage: prepare_guest.sh CACHE_DIR PROGRAM OUT_DIR}
program=${2:?}
out=${3:?}
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "skipped: $*"
  exit 3
}

command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86 not installed"
busybox=/bin/busybox
# Only the static busybox runs in a guest without libraries of its own.
[ -x "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 || skip "busybox-static not installed"

kernel=$cache/vmlinuz
if [ ! -s "$kernel" ]; then
  mkdir -p "$cache"
  # The distribution's current kernel: Debian's metapackage, or Ubuntu's.
  package=""
  for meta in linux-image-amd64 linux-image-generic; do
    package=$(apt-cache depends "$meta" 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    [ -z "$package" ] || break
  done
  [ -n "$package" ] || skip "no kernel package known to apt (run apt-get update)"
  fetch=$(mktemp -d "$cache/fetch.XXXXXX")
  trap 'rm -rf "$fetch"' EXIT
  (cd "$fetch" && apt-get download -q "$package" >/dev/null 2>&1) ||
    skip "the kernel package $package could not be fetched"
  dpkg-deb --fsys-tarfile "$fetch"/*.deb | tar -x -C "$fetch" --wildcards './boot/vmlinuz-*'
  mv "$fetch"/boot/vmlinuz-* "$fetch/vmlinuz"
  mv "$fetch/vmlinuz" "$kernel"  # whole or not at all, should another run look meanwhile
  echo "$package" >"$cache/kernel-package"
fi

root=$out/root
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,work}
cp "$busybox" "$root/bin/busybox"
strip -o "$root/bin/quorvale" "$program" 2>/dev/null || cp "$program" "$root/bin/quorvale"
for library in $(ldd "$program" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}'); do
  mkdir -p "$root$(dirname "$library")"
  cp -L "$library" "$root$library"
done
cp "$here/guest_init.sh" "$root/init"
chmod 755 "$root/init"
(cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$out/initramfs.cpio"
echo "$kernel"
