#!/usr/bin/env bash
# Installs what Varnel needs to build, run and test on Debian 12 (as root, or with sudo).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libgtest-dev
    clang-format fio xvfb xauth desktop-file-utils dpkg-dev file fonts-liberation2)
# varnel-cli's option parser and JSON writer.
packages+=(libcli11-dev nlohmann-json3-dev)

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
