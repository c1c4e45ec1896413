#!/usr/bin/env bash
# Installs what building and testing needs on Debian 12, when it is missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config juce-modules-source libudev-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
          fonts-lato libjack-jackd2-dev xvfb x11-utils imagemagick lilv-utils jalv jackd2
          libx11-dev libxtst-dev xdotool)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
