#!/usr/bin/env bash
# Installs what Varnel needs to build, run and test on Debian 12 (as root, or with sudo).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libgtest-dev
    clang-format fio xvfb xauth xdotool x11-utils imagemagick desktop-file-utils dpkg-dev file
    fonts-wine fonts-liberation2 libcli11-dev nlohmann-json3-dev e2fsprogs mount python3-jsonschema
    lintian bash-completion qt6-charts-dev libqt6opengl6-dev xclip liburing-dev dbus at-spi2-core
    python3-pyatspi clang libclang-rt-14-dev btrfs-progs)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
