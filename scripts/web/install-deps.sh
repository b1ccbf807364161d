#!/bin/sh
# Installs what the browser build needs: Debian's Emscripten and the tools its build calls, and a
# deb-src entry for bookworm so the libraries can be fetched as Debian source packages.
# Only what is missing is installed, so a second run does nothing.
set -eu

PACKAGES="
emscripten node-acorn tcl cmake make pkg-config dpkg-dev
nlohmann-json3-dev libfmt-dev fonts-dejavu-core
chromium python3 python3-websocket
"

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

need_update=""
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
    echo "Adding a deb-src entry for Debian bookworm (the browser libraries are built from source)"
    printf '%s\n' \
        'Types: deb-src' \
        'URIs: http://deb.debian.org/debian' \
        'Suites: bookworm' \
        'Components: main' \
        'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
        $SUDO tee /etc/apt/sources.list.d/selva-web-src.sources >/dev/null
    need_update=1
fi

if [ -n "$missing" ] || [ -n "$need_update" ]; then
    $SUDO apt-get update -qq
fi
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
