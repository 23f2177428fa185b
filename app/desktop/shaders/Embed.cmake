# Writes OUTPUT, a header holding the text of every shader in SOURCE_DIR as a constant
# named after its file (lit.frag -> kLitFragment, sky.vert -> kSkyVertex), so the program
# carries its shaders and runs from any folder.
#   cmake -DSOURCE_DIR=app/desktop/shaders -DOUTPUT=.../Shaders.h -P Embed.cmake
file(GLOB shaders ${SOURCE_DIR}/*.vert ${SOURCE_DIR}/*.frag)
list(SORT shaders)
set(text "#pragma once\n// Made at build time from app/desktop/shaders/ by Embed.cmake: edit the shader files.\n\nnamespace zav::desktop::shaders {\n\n")
foreach(file ${shaders})
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(ext ${file} LAST_EXT)
  string(SUBSTRING ${stem} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${stem} 1 -1 rest)
  if(ext STREQUAL ".vert")
    set(kind Vertex)
  else()
    set(kind Fragment)
  endif()
  file(READ ${file} body)
  string(APPEND text "inline constexpr const char k${first}${rest}${kind}[] = R\"zav_shader(${body})zav_shader\";\n\n")
endforeach()
string(APPEND text "}  // namespace zav::desktop::shaders\n")
# Rewritten only when it changes, so touching nothing rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
