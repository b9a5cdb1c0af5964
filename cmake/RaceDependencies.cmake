# Third-party packages, all from Debian. Bullet, SDL and GL stay private to the engine.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Freetype REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Bullet's CONFIG package is broken on Debian (relative include dirs, no targets): use module mode.
find_package(Bullet REQUIRED MODULE)
add_library(race_bullet INTERFACE)
target_include_directories(race_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(race_bullet INTERFACE ${BULLET_LIBRARIES})

# Window, input and renderer: SDL2 for the window, OpenGL ES 3 through libglvnd, stb for PNG.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# cpp-httplib (test servers only) must be compiled with its pkg-config flags, or the header's class
# layout differs from the shared library's.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
