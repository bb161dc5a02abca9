# The serial devices as the program finds them, for scripts/run: which ports
# a USB converter gives, which on-board UARTs there are, and the port list
# that puts the virtual drive first. The folders are parameters so that a
# test can lay out its own /dev and /sys.

# usb_converter_present [DEV]: a DEV/ttyUSB<n> or DEV/ttyACM<n> is there.
usb_converter_present() {
    local dev=${1:-/dev}
    compgen -G "$dev/ttyUSB[0-9]*" > /dev/null || compgen -G "$dev/ttyACM[0-9]*" > /dev/null
}

# uart_devices [DEV] [SYS]: the DEV/ttyS<n> that have a UART behind them, one
# a line in numeric order. The legacy ttyS ports exist whether or not a UART
# is there; sysfs gives the type of UART the kernel found, 0 for none, the
# way the program judges them.
uart_devices() {
    local dev=${1:-/dev} sys=${2:-/sys/class/tty} path name number type
    local numbers=()
    for path in "$dev"/ttyS*; do
        name=${path##*/}
        [[ $name =~ ^ttyS([0-9]+)$ ]] || continue
        number=${BASH_REMATCH[1]}
        type=
        [ -r "$sys/$name/type" ] && read -r type < "$sys/$name/type"
        [[ $type =~ ^[0-9]+$ ]] && ((10#$type != 0)) || continue
        numbers+=("$number")
    done
    [ ${#numbers[@]} -eq 0 ] && return 0
    printf '%s\n' "${numbers[@]}" | sort -n | while read -r number; do
        printf '%s\n' "$dev/ttyS$number"
    done
}

# virtual_drive_ports LINK [DEV] [SYS]: the KORVANT_PORTS setting with the
# virtual drive's LINK as COM1 and the UARTs after it as COM2, COM3, ... up
# to COM20, the highest the program lists.
virtual_drive_ports() {
    local link=$1 device number=1 setting
    setting="COM1=$link"
    while read -r device; do
        ((++number > 20)) && break
        setting+=";COM$number=$device"
    done < <(uart_devices "${2:-/dev}" "${3:-/sys/class/tty}")
    printf '%s\n' "$setting"
}
