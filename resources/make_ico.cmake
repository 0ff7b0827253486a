# make_ico and the libraries it is made of: included by this folder's build,
# and by host/, which makes make_ico for the build machine in a cross build.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH kelda_source_root)
add_library(kelda_xpm_image STATIC ${CMAKE_CURRENT_LIST_DIR}/xpm_image.cpp)
target_include_directories(kelda_xpm_image PUBLIC ${kelda_source_root})
add_library(kelda_ico_file STATIC ${CMAKE_CURRENT_LIST_DIR}/ico_file.cpp)
target_link_libraries(kelda_ico_file PUBLIC kelda_xpm_image)
add_executable(make_ico ${CMAKE_CURRENT_LIST_DIR}/make_ico.cpp)
target_link_libraries(make_ico PRIVATE kelda_ico_file)
