#!/bin/sh
# Installs the Debian packages Selva Slots needs to build, test and play.
# Only missing packages are installed, so a second run does nothing.
set -eu

PACKAGES="
g++ cmake make pkg-config
libgtest-dev libgmock-dev libbenchmark-dev
nlohmann-json3-dev libsqlite3-dev libfmt-dev
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
fonts-dejavu-core
xvfb xdotool
desktop-file-utils appstream
python3
clang libclang-rt-14-dev clang-format clang-tidy
"

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
