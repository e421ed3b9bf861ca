#!/usr/bin/env bash
# Builds the release preset and starts the game in a window. On a machine without a display it
# says so and lets the autopilot play the whole game headless instead.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target pellworth
game=build/release/app/pellworth
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "pellworth: no display found; the autopilot plays the game headless instead."
  exec "$game" --headless --autoplay "$@"
fi
exec "$game" "$@"
