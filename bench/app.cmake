add_executable(bench-app bench_app.cpp)
target_link_libraries(bench-app PRIVATE selva_app benchmark::benchmark)
target_compile_definitions(bench-app PRIVATE SELVA_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
