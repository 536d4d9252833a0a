# The exit tests' other applications (testapp.exe): a console tool with its own windows, C runtime linked in statically.
add_executable(haltix-testapp ${CMAKE_CURRENT_LIST_DIR}/testapp.cpp)
target_compile_options(haltix-testapp PRIVATE ${HALTIX_WARNINGS})
target_link_options(haltix-testapp PRIVATE -static -mconsole)
target_link_libraries(haltix-testapp PRIVATE user32)
# testapp.exe beside Haltix95.exe, where exit-tests.sh and bench.sh look for it.
set_target_properties(haltix-testapp PROPERTIES OUTPUT_NAME testapp RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
