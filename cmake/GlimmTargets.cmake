# Helpers shared by every CMakeLists of the project.
#
# Sources are found by globbing each library's folders, so adding a file needs no
# edit here; CONFIGURE_DEPENDS makes ninja notice new files.

# Files generated during the build (bitmap fonts, ...). A resource manifest names them
# with the marker "$<BUILD>/" in front of their path below this folder.
set(GLIMM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# The standard library, JSON and protobuf headers that the scene's headers bring into
# most sources above it. Parsing them is most of such a source's compile time at -O0.
set(GLIMM_COMMON_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <map>
  <memory> <mutex> <optional> <regex> <set> <sstream> <string> <unordered_map> <vector>
  <nlohmann/json.hpp> <google/protobuf/message.h>
  <google/protobuf/generated_message_reflection.h>)

# glimm_precompile_common_headers(<target>): compiles GLIMM_COMMON_HEADERS once for the
# target (a precompiled header must be built with its sources' flags, so one per
# library). Only for libraries whose sources mostly include the scene: a small source
# pays more for loading the header than it saves, as the lower libraries' do.
function(glimm_precompile_common_headers target)
  target_precompile_headers(${target} PRIVATE ${GLIMM_COMMON_HEADERS})
endfunction()

# glimm_library(<target> <folder>...): a static library of every .cpp/.cc under the
# folders, except ProgramMain.cpp, which holds a program's entry.
function(glimm_library target)
  set(sources)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.cc)
    # A program's entry point is built into the program, not into the library.
    list(FILTER found EXCLUDE REGEX "/ProgramMain\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A subsystem that has no code yet still gives a library, so callers can link it.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
endfunction()

# glimm_public_headers(<target> <name> <folder>): makes <folder> the target's public
# headers, reachable as "<name>/..." and nothing else: the build links the folder into
# <build>/public/<target>/<name> and gives the target that include folder.
function(glimm_public_headers target name folder)
  set(root ${CMAKE_BINARY_DIR}/public/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# glimm_engine_library(<target> <Subsystem> <libraries below>...): the library of an
# engine subsystem: sources in src/<Subsystem> (private to it), public headers in
# include/Engine/<Subsystem>, included as "Engine/<Subsystem>/Name.h". Its tests reach
# the private headers as "<Subsystem>/Name.h" by linking <target>_private.
function(glimm_engine_library target subsystem)
  glimm_library(${target} src/${subsystem})
  glimm_public_headers(${target} Engine/${subsystem} ${CMAKE_SOURCE_DIR}/include/Engine/${subsystem})
  target_link_libraries(${target} PUBLIC ${ARGN})
  add_library(${target}_private INTERFACE)
  set(private_root ${CMAKE_BINARY_DIR}/private/${target})
  file(MAKE_DIRECTORY ${private_root})
  if(NOT EXISTS ${private_root}/${subsystem})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${subsystem} ${private_root}/${subsystem} SYMBOLIC)
  endif()
  target_include_directories(${target}_private INTERFACE ${private_root})
  target_link_libraries(${target}_private INTERFACE ${target})
endfunction()

# glimm_include_direction_tests(): ctest checks that no library includes the header of
# a library above it, and that the check finds a planted upward include.
function(glimm_include_direction_tests)
  set(script ${CMAKE_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake)
  add_test(NAME IncludeDirection COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${script})
  add_test(NAME IncludeDirectionFindsUpwardInclude
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/tests/data/structure/upward -P ${script})
  set_tests_properties(IncludeDirection IncludeDirectionFindsUpwardInclude PROPERTIES LABELS Structure)
  set_tests_properties(IncludeDirectionFindsUpwardInclude PROPERTIES
    PASS_REGULAR_EXPRESSION "src/Utils/UpwardInclude.cpp: Utils includes \"Engine/Scene/Camera.h\" of Scene")
  # The settings program may include the framework's shared folder and nothing else of it.
  add_test(NAME IncludeDirectionFindsSettingsFrameworkInclude
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/tests/data/structure/upward -P ${script})
  set_tests_properties(IncludeDirectionFindsSettingsFrameworkInclude PROPERTIES LABELS Structure
    PASS_REGULAR_EXPRESSION "settings includes \"Engine/D3DApplication/D3DApplication.h\" of D3DApplication"
    FAIL_REGULAR_EXPRESSION "Shared/AdapterMemory.h")
endfunction()

# glimm_dependency_tests(): ctest checks that every package the sources include from
# and the build links is one tools/setup.sh installs, and that the check names the
# package of a planted include of an unlisted package's header.
function(glimm_dependency_tests)
  set(script ${CMAKE_SOURCE_DIR}/tools/check_dependencies.sh)
  add_test(NAME DependenciesListed COMMAND bash ${script} ${CMAKE_BINARY_DIR})
  add_test(NAME DependenciesFindUnlistedPackage
    COMMAND bash ${script} --sources ${CMAKE_SOURCE_DIR}/tests/data/structure/unlisted-package)
  set_tests_properties(DependenciesListed DependenciesFindUnlistedPackage PROPERTIES LABELS Structure)
  set_tests_properties(DependenciesFindUnlistedPackage PROPERTIES
    PASS_REGULAR_EXPRESSION "<xcb/xcb.h> \\(/usr/include/xcb/xcb.h\\) belongs to libxcb1-dev, which tools/setup.sh does not list")
endfunction()

# glimm_resources(<target> <manifest.rc>): embeds every file the manifest lists into
# <target> and gives it the resource table the layer's FindResourceA reads.
# Every executable of the project calls this exactly once, with its own manifest.
function(glimm_resources target manifest)
  get_filename_component(manifest_abs ${manifest} ABSOLUTE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(asm ${out_dir}/resources.S)
  set(table ${out_dir}/resource_table.cpp)
  # A manifest that lists generated files waits for the tools that make them; the
  # depfile then re-runs the embedding whenever one of them changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest_abs})
  file(STRINGS ${manifest_abs} generated_lines REGEX "\\$<BUILD>/")
  set(generated_dependency)
  if(generated_lines)
    set(generated_dependency glimm_generated_resources)
  endif()
  add_custom_command(
    OUTPUT ${asm} ${table}
    COMMAND glimm_embed_resources ${manifest_abs} ${out_dir} ${target} ${GLIMM_GENERATED_DIR}
    DEPENDS glimm_embed_resources ${manifest_abs} ${generated_dependency}
    DEPFILE ${out_dir}/resources.d
    COMMENT "Embedding resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${asm} ${table})
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${table})
endfunction()

# glimm_desktop_picture(<target>): after each build of <target>, puts the wallpaper's
# desktop picture "Background.bmp" beside it.
function(glimm_desktop_picture target)
  add_dependencies(${target} glimm_desktop_picture)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GLIMM_GENERATED_DIR}/desktop/Background.bmp
            $<TARGET_FILE_DIR:${target}>/Background.bmp
    VERBATIM)
endfunction()

# glimm_disk_fonts(<target>): after each build of <target>, puts the bitmap fonts that
# the program reads from its working folder beside it: "NewFont.fnt" and "SmallFont.fnt".
function(glimm_disk_fonts target)
  add_dependencies(${target} glimm_generated_resources)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GLIMM_GENERATED_DIR}/fonts/NEWFONT.FNT
            $<TARGET_FILE_DIR:${target}>/NewFont.fnt
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GLIMM_GENERATED_DIR}/fonts/SmallFont.fnt
            $<TARGET_FILE_DIR:${target}>/SmallFont.fnt
    VERBATIM)
endfunction()
