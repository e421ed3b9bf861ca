#!/usr/bin/env bash
# Installs every Debian 12 package Pellworth needs to build, play and test.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libbullet-dev librecast-dev nlohmann-json3-dev libsqlite3-dev
  libstb-dev libglm-dev libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core libgl1-mesa-dri libegl1 libgles2
)
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${packages[@]}"
