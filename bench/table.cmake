# Frame time of the table screen during a spin presentation (software renderer, 1280 x 720).
add_executable(bench-table ${CMAKE_CURRENT_LIST_DIR}/bench_table.cpp)
target_link_libraries(bench-table PRIVATE benchmark::benchmark selva_screens selva_sdl selva_synth)
selva_program_path(bench-table SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
