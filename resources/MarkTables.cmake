# The tests' copy of the list marks' pixel tables, written into the build tree by the script that
# also makes the marks' BMP files, so that the tables exist in one place only. Link
# quandrel_mark_tables to include "MarkTables.h".
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(mark_tables_script ${CMAKE_SOURCE_DIR}/resources/make_marks.py)
set(mark_tables_dir ${CMAKE_BINARY_DIR}/generated/marks)
add_custom_command(
  OUTPUT ${mark_tables_dir}/MarkTables.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${mark_tables_dir}
  COMMAND Python3::Interpreter ${mark_tables_script} --header ${mark_tables_dir}/MarkTables.h
  DEPENDS ${mark_tables_script}
  COMMENT "Writing the marks' pixel tables for the tests"
  VERBATIM)
add_custom_target(quandrel_mark_tables_header DEPENDS ${mark_tables_dir}/MarkTables.h)
add_library(quandrel_mark_tables INTERFACE)
target_include_directories(quandrel_mark_tables INTERFACE ${mark_tables_dir})
add_dependencies(quandrel_mark_tables quandrel_mark_tables_header)
