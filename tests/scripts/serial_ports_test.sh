#!/usr/bin/env bash
# The port list scripts/run gives the program with the virtual drive, on a
# /dev and a /sys laid out here: which ttyS have a UART, in which order they
# follow the drive, where the list ends, and when a USB converter is there.
set -euo pipefail
source "$(dirname "$0")/../../scripts/serial-ports.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dev=$root/dev
sys=$root/sys
mkdir -p "$dev" "$sys"

checks=0
failures=0
expect() {
    local what=$1 got=$2 wanted=$3
    checks=$((checks + 1))
    if [ "$got" != "$wanted" ]; then
        printf 'FAIL %s\n  got:    %s\n  wanted: %s\n' "$what" "$got" "$wanted"
        failures=$((failures + 1))
    fi
}

# name type: a ttyS device, its sysfs type ("" for no type file).
uart() {
    touch "$dev/$1"
    mkdir -p "$sys/$1"
    [ -n "$2" ] && printf '%s\n' "$2" > "$sys/$1/type"
    return 0
}

expect "no UART" "$(virtual_drive_ports /run/tty\ link "$dev" "$sys")" "COM1=/run/tty link"

uart ttyS10 4
uart ttyS2 4
uart ttyS1 0
uart ttyS0 4
uart ttyS3 ""
uart ttyS4 "unknown"
touch "$dev/ttyS5x" "$dev/ttyUSBx"
expect "UARTs in numeric order, type 0 and no type left out" \
    "$(uart_devices "$dev" "$sys" | tr '\n' ' ')" "$dev/ttyS0 $dev/ttyS2 $dev/ttyS10 "
expect "the drive first, the UARTs after it" \
    "$(virtual_drive_ports /run/ttyKORVANT "$dev" "$sys")" \
    "COM1=/run/ttyKORVANT;COM2=$dev/ttyS0;COM3=$dev/ttyS2;COM4=$dev/ttyS10"

for number in $(seq 11 40); do uart "ttyS$number" 4; done
ports=$(virtual_drive_ports /run/ttyKORVANT "$dev" "$sys")
expect "no port above COM20" "${ports##*;}" "COM20=$dev/ttyS26"

converter() { usb_converter_present "$dev" && echo present || echo absent; }
expect "ttyUSBx is no converter" "$(converter)" absent
touch "$dev/ttyACM0"
expect "an ACM device is a converter" "$(converter)" present

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
