# game.cmake: the platform-free media library and the game's core, the same in every build.
# The desktop build and the page include it (after setting their flags, which apply to the
# folder that makes a target) and then add what only they have: libpng beside the media on
# the desktop, stb_image and the WebAssembly flags on the page.

# Surfaces, image items and lists, .dxg files, the four drawing operations.
add_library(tamsor_media STATIC ${TAMSOR_MEDIA_SOURCES})
target_include_directories(tamsor_media PUBLIC ${TAMSOR_SRC})
# The drawing operations give the same pixels on every platform: no fused multiply-add.
target_compile_options(tamsor_media PRIVATE -ffp-contract=off)

# The form, its screens, puzzle play and the sparks. No platform here.
add_library(tamsor_core STATIC ${TAMSOR_CORE_SOURCES})
target_link_libraries(tamsor_core PUBLIC tamsor_media)
