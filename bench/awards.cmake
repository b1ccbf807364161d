# Frame time of the award screens over the table (software renderer, 1280 x 720).
add_executable(bench-awards ${CMAKE_CURRENT_LIST_DIR}/bench_awards.cpp)
target_link_libraries(bench-awards PRIVATE benchmark::benchmark selva_screens selva_sdl selva_synth)
selva_program_path(bench-awards SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
