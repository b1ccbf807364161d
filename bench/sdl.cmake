# Frame time of the SDL backend's software renderer (headless, 1280 x 720).
add_executable(bench-frame ${CMAKE_CURRENT_LIST_DIR}/bench_frame.cpp)
target_link_libraries(bench-frame PRIVATE benchmark::benchmark selva_sdl)
