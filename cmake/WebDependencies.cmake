# The browser build's libraries. scripts/web.sh builds SDL2, Bullet and SQLite from Debian's
# source packages with -Os into PELLWORTH_WEB_PREFIX and copies the header-only libraries there;
# Recast/Detour build here from third_party/. The targets carry the names the native build's
# packages give them, so no library's CMakeLists.txt knows which build it is in.
set(PELLWORTH_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "The web libraries (scripts/web.sh)")
set(prefix "${PELLWORTH_WEB_PREFIX}")
if(NOT EXISTS "${prefix}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${prefix}: run scripts/web.sh")
endif()

# Code compiled for the browser throws real wasm exceptions: a bad scene file is a message, not an abort.
add_compile_options(-fwasm-exceptions)
# Emscripten's libc++ has only the experimental coroutines (platform/core/Coroutine.h picks them).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

function(pellworth_web_interface name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEFINES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
endfunction()

# No worker threads in the page: the engine's background work runs on the main thread there.
pellworth_web_interface(Threads::Threads)
pellworth_web_interface(nlohmann_json::nlohmann_json INCLUDES "${prefix}/include")
pellworth_web_interface(glm::glm INCLUDES "${prefix}/include")
pellworth_web_interface(CLI11::CLI11 INCLUDES "${prefix}/include")
pellworth_web_interface(fmt::fmt INCLUDES "${prefix}/include" DEFINES FMT_HEADER_ONLY=1)
# Debian's libstb holds the stb implementations; here they are compiled from its headers.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/web-stb.c" @ONLY CONTENT
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n")
add_library(web_stb STATIC "${PROJECT_BINARY_DIR}/web-stb.c")
target_include_directories(web_stb SYSTEM PRIVATE "${prefix}/include/stb")
target_compile_options(web_stb PRIVATE -Os -w)
pellworth_web_interface(PkgConfig::STB INCLUDES "${prefix}/include/stb;${prefix}/include" LIBS web_stb)
pellworth_web_interface(SQLite::SQLite3 INCLUDES "${prefix}/include" LIBS "${prefix}/lib/libsqlite3.a")
pellworth_web_interface(PkgConfig::BULLET INCLUDES "${prefix}/include/bullet"
  LIBS "${prefix}/lib/libBulletDynamics.a;${prefix}/lib/libBulletCollision.a;${prefix}/lib/libLinearMath.a")
pellworth_web_interface(SDL2::SDL2 INCLUDES "${prefix}/include;${prefix}/include/SDL2" LIBS "${prefix}/lib/libSDL2.a")

# Recast/Detour from the vendored sources (zlib licence, third_party/recastnavigation/License.txt).
set(recast "${PROJECT_SOURCE_DIR}/third_party/recastnavigation")
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  file(GLOB sources CONFIGURE_DEPENDS "${recast}/${lib}/Source/*.cpp")
  add_library(Recast_${lib} STATIC ${sources})
  target_include_directories(Recast_${lib} SYSTEM PUBLIC "${recast}/${lib}/Include")
  # Speed over size: a scene's navmesh bakes while it loads (at -Os the bake took a seventh of the
  # autopilot's whole run in the browser).
  target_compile_options(Recast_${lib} PRIVATE -O3 -w)
  add_library(Recast::${lib} ALIAS Recast_${lib})
endforeach()
target_link_libraries(Recast_DetourCrowd PUBLIC Recast_Detour)
target_link_libraries(Recast_DetourTileCache PUBLIC Recast_Detour)
