# Frame time of the bonus screens over the table (software renderer, 1280 x 720).
add_executable(bench-bonus ${CMAKE_CURRENT_LIST_DIR}/bench_bonus.cpp)
target_link_libraries(bench-bonus PRIVATE benchmark::benchmark selva_screens selva_sdl selva_synth)
selva_program_path(bench-bonus SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
