#!/usr/bin/env bash
# Installs, from Debian 12's archive, whatever the build, the program and its
# tests need and the machine does not have yet.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
          ffmpeg libvulkan-dev mesa-vulkan-drivers xvfb xauth xdotool
          g++-mingw-w64-x86-64-posix clang-format-14)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
