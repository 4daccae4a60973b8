# Presenting a frame in the window, beside a memcpy of the same output size.
add_executable(zapnik_present_bench ${CMAKE_CURRENT_LIST_DIR}/present_bench.cpp)
target_link_libraries(zapnik_present_bench PRIVATE zapnik_render benchmark::benchmark benchmark::benchmark_main)
