#!/bin/busybox sh
# The guest's first process: the program on tty1, its controlling terminal, in /work; and on
# the first serial port a small server through which the test reads the console's screen and
# cursor (/dev/vcsa1), the console in front, the files written and the program's exit status,
# each as one line.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
dmesg -n 1
stty -F /dev/ttyS0 raw -echo
: >/dev/tty2  # a second console to switch to, opened as a login prompt would be
cd /work
(LANG=C.UTF-8 setsid -c /bin/quorvale </dev/tty1 >/dev/tty1 2>&1; echo $? >/exit-status) &

exec </dev/ttyS0 >/dev/ttyS0
echo "@ready"
while read -r command argument; do
  case $command in
    screen) echo "@screen $(hexdump -v -e '1/1 "%02x"' /dev/vcsa1)" ;;
    file)
      if [ -f "/work/$argument" ]; then echo "@file $(hexdump -v -e '1/1 "%02x"' "/work/$argument")"
      else echo "@file none"; fi ;;
    console) echo "@console $(cat /sys/class/tty/tty0/active)" ;;
    status)
      if [ -f /exit-status ]; then echo "@status $(cat /exit-status)"
      else echo "@status running"; fi ;;
    *) echo "@unknown $command" ;;
  esac
done
