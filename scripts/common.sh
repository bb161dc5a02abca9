# Shared by scripts/run and scripts/test: the Debian packages the project
# needs and the build into a folder of the repository.

repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# cmake, g++, pkg-config: the build. qt6-base-dev: the toolkit.
# qt6-l10n-tools, qt6-tools-dev: Qt Linguist's lupdate and lrelease and their
# CMake functions, which make the program's English translation.
# qt6-translations-l10n: Qt's own texts (file dialogs, message-box buttons)
# in the window's language. libmodbus-dev: the Modbus RTU master of the
# Modbus page (and the virtual drive's slave). libqcustomplot-dev: the live
# plot's drawing, built for Qt 6. fonts-arphic-uming: the Ming
# face the dialogs are laid out in; fonts-wqy-microhei: the face that draws
# the characters it lacks ("絶"). xvfb, x11-utils, imagemagick, xdotool:
# running, photographing and opening a port in the program where there is no
# display. ser2net: the real serial-to-network server the network port's
# tests run against; python3-serial: pyserial's RFC 2217 client, which the
# network port's benchmark measures beside ours. mbpoll: the Modbus master
# that bench/modbus-master measures ours beside. e2fsprogs: mkfs.ext4 and
# chattr, for the tests' disk that stalls (a file system frozen) and their
# settings file that cannot be changed (immutable).
packages=(cmake g++ make pkg-config qt6-base-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n libmodbus-dev libqcustomplot-dev
          fonts-arphic-uming fonts-wqy-microhei xvfb x11-utils imagemagick xdotool ser2net python3-serial mbpoll e2fsprogs)

# Making the Debian package and checking it: dpkg-dev (dpkg-shlibdeps) and
# file find the libraries the programs need; lintian, desktop-file-utils and
# appstream check the package, its desktop entry and its metadata; man-db
# formats its manual pages to find their warnings.
packaging_packages=(dpkg-dev file lintian desktop-file-utils appstream man-db)

# The fuzz targets: clang with libFuzzer.
fuzz_packages=(clang-14 libclang-rt-14-dev)

# install_missing_packages PACKAGE...
install_missing_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build <folder> [cmake options...] [-- targets...]
build() {
    local folder=$repository/$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    mkdir -p "$folder"
    cmake -S "$repository" -B "$folder" "${options[@]}" > "$folder/configure.log" 2>&1 ||
        { cat "$folder/configure.log"; return 1; }
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$folder" -j2 --target "${targets[@]}"
    else
        cmake --build "$folder" -j2
    fi
}

# make_package: the Debian package of the build in build/, made there by
# CPack; prints its path.
make_package() {
    local folder=$repository/build output
    output=$(cd "$folder" && cpack --config CPackConfig.cmake) || { printf '%s\n' "$output" >&2; return 1; }
    sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<< "$output"
}
