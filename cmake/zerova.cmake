# zerova_library(name folder deps...): a static library of every source below
# the folder. A folder without sources yet still gives a (header-only) target so
# that the libraries above it link unchanged.
set(ZEROVA_ALL_LIBRARIES "" CACHE INTERNAL "")

function(zerova_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  set(ZEROVA_ALL_LIBRARIES ${ZEROVA_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()
