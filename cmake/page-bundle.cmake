# The page's bundle after each build (cmake -P, from CMakeLists.txt): the
# service worker stamped with the build's name, a digest of every other file
# it caches, and a gzip copy beside each large file a server may send
# instead. Each file is written only when it changes.
#   PAGE_DIR: the bundle; WORKER: web/sw.js; GZIP: the gzip program.
file(GLOB files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(FILTER files EXCLUDE REGEX "^sw\\.js$|\\.gz$")
list(SORT files)
set(digests "")
set(quoted "")
foreach(file ${files})
  file(SHA256 ${PAGE_DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 VGADEMO_BUILD)
list(JOIN quoted ", " VGADEMO_FILES)
configure_file(${WORKER} ${PAGE_DIR}/sw.js @ONLY)

# A gzip copy where it saves a tenth or more: the program's files shrink
# to a third or less; the icons are compressed already, and the small files
# would save a few hundred bytes.
foreach(file ${files} sw.js)
  file(SIZE ${PAGE_DIR}/${file} size)
  set(packed ${PAGE_DIR}/${file}.gz)
  if(size GREATER 16384)
    execute_process(COMMAND ${GZIP} -9 -n -c ${PAGE_DIR}/${file} OUTPUT_FILE ${packed}.new RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
    file(SIZE ${packed}.new packedSize)
    math(EXPR saved "${size} - ${packedSize}")
    math(EXPR tenth "${size} / 10")
    if(saved GREATER_EQUAL tenth)
      file(COPY_FILE ${packed}.new ${packed} ONLY_IF_DIFFERENT)
    else()
      file(REMOVE ${packed})
    endif()
    file(REMOVE ${packed}.new)
  else()
    file(REMOVE ${packed})
  endif()
endforeach()
