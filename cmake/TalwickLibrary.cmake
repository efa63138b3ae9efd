# One static library per source folder; every .cpp of the folder belongs to it (not those of its
# subfolders, which are libraries of their own). Headers are listed too, so that the meta-object
# compiler sees the classes they declare.
function(talwick_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder with no code yet still gives a library, so its dependants link.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
