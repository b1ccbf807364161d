# The saved game on disk: cost of one save and of opening the store.
add_executable(bench-store ${CMAKE_CURRENT_LIST_DIR}/bench_store.cpp)
target_link_libraries(bench-store PRIVATE selva_store benchmark::benchmark)
