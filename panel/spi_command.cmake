# The "Read\Write" command: portable logic over the window interface and the
# library table, so it builds and is tested natively as well as for Windows.
add_library(spidemo_spi_command STATIC ${CMAKE_CURRENT_LIST_DIR}/spi_stream_command.cpp)
target_include_directories(spidemo_spi_command PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(spidemo_spi_command PUBLIC spidemo_hexconv)
spidemo_target_options(spidemo_spi_command)
