# cmake -DROOT=<source tree> -P CheckIncludeDirection.cmake
#
# Fails when a library's file includes the header of a library that is not below it.
# A library's files are src/<Library>/ and include/Engine/<Library>/ (the settings
# program: settings/). Headers are recognised by their first folder: "Engine/<Library>/",
# "<Library>/", and the scene schema "Scene.pb.h" (Scene). A library may also include
# the shared part of one above it that its list below names by folder.

cmake_minimum_required(VERSION 3.25)

set(libraries Platform Utils Graphics Effects Scene Sound D3DApplication Nature Particles App Units settings)

# What each library may include besides itself.
set(below_Platform "")
set(below_Utils Platform)
set(below_Graphics Platform Utils)
set(below_Effects Platform Utils Graphics)
set(below_Scene Platform Utils Graphics Effects)
set(below_Sound Platform Utils Graphics Effects Scene)
set(below_D3DApplication Platform Utils Graphics Effects Scene Sound)
set(below_Nature Platform Utils Graphics Effects Scene Sound D3DApplication Particles)
set(below_Particles Platform Utils Graphics Effects Scene Sound D3DApplication Nature)
set(below_App Platform Utils Graphics Effects Scene Sound D3DApplication Nature Particles)
set(below_Units Platform Utils Graphics Effects Scene Sound D3DApplication Nature Particles)
set(below_settings Platform Utils Graphics Effects Scene Sound)

# Shared folders of otherwise higher libraries: the settings program uses the
# framework's adapter queries, and nothing else of the framework.
set(shared_settings "D3DApplication/Shared/")

set(violations "")
foreach(library IN LISTS libraries)
  set(files "")
  foreach(folder src/${library} include/Engine/${library} ${library})
    if(folder STREQUAL library AND NOT library STREQUAL "settings")
      continue()
    endif()
    if(IS_DIRECTORY ${ROOT}/${folder})
      file(GLOB_RECURSE found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.cc)
      list(APPEND files ${found})
    endif()
  endforeach()
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      set(target "")
      if(header STREQUAL "Scene.pb.h")
        set(target Scene)
      elseif(header MATCHES "^Engine/([A-Za-z0-9]+)/")
        set(target ${CMAKE_MATCH_1})
      elseif(header MATCHES "^([A-Za-z0-9]+)/")
        set(target ${CMAKE_MATCH_1})
      endif()
      if(target STREQUAL "" OR target STREQUAL library OR NOT target IN_LIST libraries)
        continue()
      endif()
      set(shared FALSE)
      foreach(folder IN LISTS shared_${library})
        string(FIND "${header}" "${folder}" position)
        if(position EQUAL 0)
          set(shared TRUE)
        endif()
      endforeach()
      if(shared)
        continue()
      endif()
      if(NOT target IN_LIST below_${library})
        file(RELATIVE_PATH shown ${ROOT} ${file})
        list(APPEND violations "${shown}: ${library} includes \"${header}\" of ${target}, which is not below it")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  foreach(violation IN LISTS violations)
    message(STATUS "Upward include: ${violation}")
  endforeach()
  list(LENGTH violations count)
  message(FATAL_ERROR "${count} upward includes")
endif()
message(STATUS "Every library includes only itself and the libraries below it.")
