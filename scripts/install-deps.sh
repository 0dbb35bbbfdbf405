#!/usr/bin/env bash
# Installs everything Quillstow needs to build, run and test, from Debian's packages.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    # build
    build-essential cmake pkg-config clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools libgl-dev
    qt6-svg-dev qt6-image-formats-plugins
    libqt6svg6  # the SVG icon engine that draws the window icon
    libfontconfig-dev  # read ahead on a thread of its own at start-up
    # faces with the metrics of the fonts documents name (Times New Roman, Arial, Courier
    # New, Calibri, Cambria), which fontconfig's aliases pick, so lines break as elsewhere
    fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
    libbenchmark-dev
    # tests: a real X server, input and window tools, PDF text, peer RTF programs
    xvfb xauth xdotool x11-utils x11-apps imagemagick poppler-utils
    x11-xserver-utils  # xrandr: end-to-end tests set up two monitors
    xdg-utils  # the desktop's file opener, which File > My Computer starts
    # the toolbar under a desktop's GTK theme (dark and light) with Debian's Adwaita icons
    qt6-gtk-platformtheme adwaita-icon-theme
    pandoc libreoffice-writer-nogui unrtf
    dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0  # end-to-end tests read windows as screen readers do
    openbox  # the window manager the end-to-end tests and the screenshot run under
    xclip    # end-to-end tests read the clipboard and the primary selection as other programs do
    acl      # file tests read and set ACLs as other programs do (getfacl, setfacl)
    groff-base  # the converter's manual page is checked as man renders it
    libxcb-damage0-dev libxcb-xtest0-dev  # the editor benchmark types and watches repaints through the X server
    # desktop integration checks
    desktop-file-utils appstream
    lintian man-db  # Debian's checks of the package, manual pages included
    file python3  # the Debian package build and the start-up benchmark
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
