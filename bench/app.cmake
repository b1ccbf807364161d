add_executable(bench-app bench_app.cpp)
target_link_libraries(bench-app PRIVATE selva_app benchmark::benchmark)
selva_program_path(bench-app SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)

# One turn of the window's frame loop on the main menu, pulsing and at rest.
add_executable(bench-idle bench_idle.cpp)
target_link_libraries(bench-idle PRIVATE selva_app benchmark::benchmark)
selva_program_path(bench-idle SELVA_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)
