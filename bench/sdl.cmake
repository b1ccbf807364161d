# Frame time of the SDL backend's software renderer (headless, 1280 x 720).
add_executable(bench-frame ${CMAKE_CURRENT_LIST_DIR}/bench_frame.cpp)
target_link_libraries(bench-frame PRIVATE benchmark::benchmark selva_sdl)

# First-draw and steady costs of the bonus screens' pictures, read from assets/pictures.
add_executable(bench-bonus-art ${CMAKE_CURRENT_LIST_DIR}/bench_bonus_art.cpp)
target_link_libraries(bench-bonus-art PRIVATE benchmark::benchmark selva_sdl)
selva_program_path(bench-bonus-art SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)

# The strict reading of every picture of the game, beside rasterising them all.
add_executable(bench-pictures ${CMAKE_CURRENT_LIST_DIR}/bench_pictures.cpp)
target_link_libraries(bench-pictures PRIVATE benchmark::benchmark selva_sdl)
selva_program_path(bench-pictures SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
