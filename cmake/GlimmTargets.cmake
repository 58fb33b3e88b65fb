# Helpers shared by every CMakeLists of the project.
#
# Sources are found by globbing each library's folders, so adding a file needs no
# edit here; CONFIGURE_DEPENDS makes ninja notice new files.

# Files generated during the build (bitmap fonts, ...). A resource manifest names them
# with the marker "$<BUILD>/" in front of their path below this folder.
set(GLIMM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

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
