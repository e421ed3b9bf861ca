#!/usr/bin/env bash
# Builds the browser version of Pellworth into build/web/ (pellworth.html, .js, .wasm and the
# packed scenes and assets).
#
# The libraries come from Debian's own source packages (SDL2, Bullet, SQLite), fetched through a
# private deb-src list that leaves the machine's apt set-up alone, and Recast/Detour from
# third_party/. They are compiled with -Os into build/web-deps/; a second run reuses them.
# Header-only libraries (nlohmann-json, glm, CLI11, fmt in header-only mode, stb) are copied from
# the Debian packages the native build uses.
#
#   bash scripts/web.sh            build (installs what it needs when run as root)
#   bash scripts/web.sh --deps     only the libraries
#   JOBS=3 bash scripts/web.sh     parallel jobs (3 unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-3}
deps=$root/build/web-deps
prefix=$deps/prefix
src=$deps/src
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export DEBIAN_FRONTEND=noninteractive

say() { echo "web.sh: $*"; }

# [SECTION] the tools ------------------------------------------------------------------------------
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v chromium >/dev/null || need+=(chromium)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
command -v tclsh >/dev/null || need+=(tcl)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v python3 >/dev/null || need+=(python3)
command -v make >/dev/null || need+=(make)
command -v cc >/dev/null || need+=(gcc) # the SQLite amalgamation is generated natively
for header in /usr/include/nlohmann/json.hpp /usr/include/glm/glm.hpp /usr/include/CLI/CLI.hpp \
              /usr/include/fmt/format.h /usr/include/stb/stb_truetype.h /usr/include/GL/glcorearb.h; do
  [ -e "$header" ] || need+=(nlohmann-json3-dev libglm-dev libcli11-dev libfmt-dev libstb-dev libgl-dev)
done
[ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    say "missing packages: ${need[*]} (run as root, or apt-get install them)"
    exit 1
  fi
  say "installing ${need[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $(printf '%s\n' "${need[@]}" | sort -u)
fi

# [SECTION] Debian's sources -----------------------------------------------------------------------
# A private copy of the system's sources with Types: deb-src; apt's lists and cache for it live
# under build/web-deps/apt.
fetch_sources() {
  local apt=$deps/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$src"
  if [ ! -e "$apt/sources.list" ]; then
    local system=/etc/apt/sources.list.d/debian.sources
    if [ -e "$system" ]; then
      sed -e 's/^Types:.*/Types: deb-src/' "$system" >"$apt/debian-src.sources"
      : >"$apt/sources.list"
    else
      grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' >"$apt/sources.list"
    fi
  fi
  local opts=(-o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  if [ ! -e "$apt/updated" ]; then
    say "reading the deb-src lists"
    apt-get "${opts[@]}" update -qq
    touch "$apt/updated"
  fi
  (cd "$src" && for pkg in "$@"; do
     if ! ls -d "$src/$pkg"-*/ >/dev/null 2>&1; then
       say "fetching the source of $pkg"
       apt-get "${opts[@]}" source -qq --download-only "$pkg"
       dpkg-source -x --no-check "$(ls "$pkg"_*.dsc | head -1)" >/dev/null
     fi
   done)
}

srcdir() { ls -d "$src/$1"-*/ | head -1; }

# [SECTION] the libraries --------------------------------------------------------------------------
webflags="-Os -fwasm-exceptions"
# Bullet is the one library whose speed shows: the missions drive its cars and characters every
# frame. At -Os its small vector helpers stay calls; -O3 inlines them (the physics take a third of
# the time they took, for a few hundred KB).
physicsflags="-O3 -fwasm-exceptions"

build_sdl() {
  [ -e "$prefix/lib/libSDL2.a" ] && return
  say "building SDL2 (its configure takes a few minutes)"
  local s; s=$(srcdir libsdl2)
  emcmake cmake -S "$s" -B "$deps/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS="$webflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF >"$deps/sdl2-configure.log"
  cmake --build "$deps/build/sdl2" -j "$jobs" >"$deps/sdl2-build.log"
  cmake --install "$deps/build/sdl2" >/dev/null
}

build_bullet() {
  # Built again when its flags changed (a folder from an older run of this script).
  [ -e "$prefix/include/bullet/btBulletDynamicsCommon.h" ] && [ "$(cat "$prefix/lib/.bullet-flags" 2>/dev/null)" = "$physicsflags" ] && return
  say "building Bullet (LinearMath, BulletCollision, BulletDynamics) with $physicsflags"
  local s; s=$(srcdir bullet)
  rm -rf "$deps/build/bullet"
  emcmake cmake -S "$s" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$physicsflags" -DCMAKE_C_FLAGS="$physicsflags" \
    -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF >"$deps/bullet-configure.log"
  cmake --build "$deps/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >"$deps/bullet-build.log"
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$deps/build/bullet" -name 'lib*.a' \( -name 'libLinearMath.a' -o -name 'libBulletCollision.a' -o -name 'libBulletDynamics.a' \) \
    -exec cp {} "$prefix/lib/" \;
  (cd "$s/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  [ -e "$prefix/lib/libLinearMath.a" ] && [ -e "$prefix/lib/libBulletCollision.a" ]
  echo "$physicsflags" >"$prefix/lib/.bullet-flags"
}

build_sqlite() {
  [ -e "$prefix/lib/libsqlite3.a" ] && return
  say "building SQLite (the amalgamation is generated natively first)"
  local s; s=$(srcdir sqlite3)
  local b=$deps/build/sqlite3
  mkdir -p "$b" "$prefix/lib" "$prefix/include"
  if [ ! -e "$b/sqlite3.c" ]; then
    (cd "$b" && "$s/configure" --disable-tcl >"$deps/sqlite3-configure.log" && make sqlite3.c >"$deps/sqlite3-amalgamation.log")
  fi
  emcc $webflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
}

copy_headers() {
  [ -e "$prefix/include/.headers" ] && [ -e "$prefix/include/GL/glcorearb.h" ] && return
  mkdir -p "$prefix/include"
  for d in nlohmann glm CLI fmt stb; do cp -r "/usr/include/$d" "$prefix/include/"; done
  # The GL types the renderer's loader is written against (the browser's GL is WebGL 2 under them).
  mkdir -p "$prefix/include/GL"
  cp /usr/include/GL/glcorearb.h "$prefix/include/GL/"
  touch "$prefix/include/.headers"
}

fetch_sources libsdl2 bullet sqlite3
build_sdl
build_bullet
build_sqlite
copy_headers
[ "${1:-}" = --deps ] && exit 0

# [SECTION] the game -------------------------------------------------------------------------------
say "building the game"
cmake --preset web -DPELLWORTH_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
out=$root/build/web
ls -l "$out"/pellworth.{html,js,wasm,data} | awk '{print "web.sh: " $9 " " $5 " bytes"}'
say "serve it with: python3 scripts/web_test.py --serve (http://127.0.0.1:8021/pellworth.html); test it with: python3 scripts/web_test.py"
