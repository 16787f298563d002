# sources.cmake: every source list of the game, each said once. The desktop build (the top
# CMakeLists.txt and tools/), the page (web/) and the fuzz targets (fuzz/) make their libraries
# from these lists and add only their own flags. A new file in one of these folders joins its
# list by itself.
set(TAMSOR_SRC ${PROJECT_SOURCE_DIR}/src)

# The media layer's platform-free half: surfaces, image items and lists, reading .dxg files and
# the four drawing operations. Every build has it.
file(GLOB TAMSOR_MEDIA_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/media/*.cpp)
# Its parts over libpng and its zlib: the list pictures decoded, PNG files read and written,
# lists written, the snapshots' checksum. The page has none of them (it decodes with stb_image,
# writes nothing and takes the checksum from stb).
set(TAMSOR_MEDIA_LIBPNG_SOURCES
  ${TAMSOR_SRC}/media/png_decode_libpng.cpp
  ${TAMSOR_SRC}/media/png_file.cpp
  ${TAMSOR_SRC}/media/dxg_write.cpp
  ${TAMSOR_SRC}/media/checksum_zlib.cpp)
list(REMOVE_ITEM TAMSOR_MEDIA_SOURCES ${TAMSOR_MEDIA_LIBPNG_SOURCES})

# The game's core: the form, its screens, puzzle play and the sparks.
file(GLOB TAMSOR_CORE_SOURCES CONFIGURE_DEPENDS
  ${TAMSOR_SRC}/shell/*.cpp
  ${TAMSOR_SRC}/play/*.cpp
  ${TAMSOR_SRC}/particles/*.cpp)

# The platforms. Headless: in-memory surface, recorded sounds, scripted input, fixed clock.
file(GLOB TAMSOR_HEADLESS_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/media/headless/*.cpp)
# The desktop: SDL2's window, presentation, input and sound.
file(GLOB TAMSOR_SDL_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/media/sdl/*.cpp)
# The page: everything in media/web but its picture decoder. The entry points need the browser;
# the rest (pacing, input) a native build compiles too, for the tests.
file(GLOB TAMSOR_WEB_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/media/web/*.cpp)
# stb's parts: the list pictures decoded by stb_image, the snapshots' checksum by stb.h.
set(TAMSOR_STB_DECODE_SOURCES ${TAMSOR_SRC}/media/web/png_decode_stb.cpp
  ${TAMSOR_SRC}/media/web/checksum_stb.cpp)
set(TAMSOR_WEB_ENTRY_SOURCES ${TAMSOR_SRC}/media/web/web_main.cpp)
list(REMOVE_ITEM TAMSOR_WEB_SOURCES ${TAMSOR_STB_DECODE_SOURCES})
# The lists of the player's own pictures written by stb_image_write: the page's alone (the
# desktop writes them with libpng).
set(TAMSOR_STB_ENCODE_SOURCES ${TAMSOR_SRC}/media/web/png_encode_stb.cpp)
list(REMOVE_ITEM TAMSOR_WEB_SOURCES ${TAMSOR_STB_ENCODE_SOURCES})
set(TAMSOR_WEB_LOGIC_SOURCES ${TAMSOR_WEB_SOURCES})
list(REMOVE_ITEM TAMSOR_WEB_LOGIC_SOURCES ${TAMSOR_WEB_ENTRY_SOURCES})

# Around the core: sessions (recording, the player's pictures, the command line), making a
# puzzle list of a picture, and a dropped picture made a puzzle.
file(GLOB TAMSOR_SESSION_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/session/*.cpp)
file(GLOB TAMSOR_PUZZLE_MAKING_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/puzzle_making/*.cpp)
# The page's own side of puzzle making (puzzle_making/page): the captions' glyphs from the
# build's table; pictures decoded by stb_image.
set(TAMSOR_GLYPH_TABLE_SOURCES ${TAMSOR_SRC}/puzzle_making/page/glyph_table.cpp)
set(TAMSOR_PUZZLE_MAKING_PAGE_SOURCES ${TAMSOR_SRC}/puzzle_making/page/fonts_table.cpp
  ${TAMSOR_SRC}/puzzle_making/page/picture_decode_stb.cpp)
# The desktop's side, which the page replaces: FreeType's glyphs, libpng's and libjpeg's decoding.
set(TAMSOR_PUZZLE_MAKING_DESKTOP_SOURCES ${TAMSOR_SRC}/puzzle_making/font_freetype.cpp
  ${TAMSOR_SRC}/puzzle_making/picture_decode.cpp)
file(GLOB TAMSOR_DROP_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/drop/*.cpp)

# The desktop program around the game (its message loop, recording, F12, dropped files), the
# simulator and the soak, each but its main().
file(GLOB TAMSOR_APP_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/app/*.cpp)
list(FILTER TAMSOR_APP_SOURCES EXCLUDE REGEX "/main\\.cpp$")
file(GLOB TAMSOR_SIM_SOURCES CONFIGURE_DEPENDS ${TAMSOR_SRC}/sim/*.cpp)
list(FILTER TAMSOR_SIM_SOURCES EXCLUDE REGEX "/main\\.cpp$")
file(GLOB TAMSOR_SOAK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/soak/*.cpp)
list(FILTER TAMSOR_SOAK_SOURCES EXCLUDE REGEX "/main\\.cpp$")

# The four image lists' file names, as the game loads them (src/shell/image_lists.h): made by
# tools/gen_data, installed, and copied beside the page.
set(TAMSOR_LIST_FILES layout.dxg puzzle0.dxg puzzle1.dxg Particles.dxg)

# stb_image, which decodes the list pictures on the page (and, in the tests, against libpng):
# Debian's libstb-dev, a current release (the copy inside the emscripten package is years
# older). Looked up in the machine's own /usr/include also under emscripten's toolchain.
find_path(TAMSOR_STB_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TAMSOR_STB_DIR)
  message(FATAL_ERROR "stb_image.h not found (Debian: libstb-dev; scripts/deps.sh installs it)")
endif()
