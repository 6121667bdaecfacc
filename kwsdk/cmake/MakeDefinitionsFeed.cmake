# cmake -DSOURCE_DIR=... -DFEED_DIR=... -P MakeDefinitionsFeed.cmake
#
# Lays out the definitions that ship with the application as an update feed:
# the *.kwdb files and a manifest.json naming each with its size and SHA-256,
# which the updater reads from a file:// address on first launch.
file(GLOB definition_files ${SOURCE_DIR}/*.kwdb)
list(SORT definition_files)
file(READ ${SOURCE_DIR}/VERSION version)
string(STRIP "${version}" version)
file(REMOVE_RECURSE ${FEED_DIR})
file(MAKE_DIRECTORY ${FEED_DIR})
set(entries "")
foreach(path ${definition_files})
  get_filename_component(name ${path} NAME)
  file(SHA256 ${path} digest)
  file(SIZE ${path} size)
  file(COPY ${path} DESTINATION ${FEED_DIR})
  if(entries)
    string(APPEND entries ",\n")
  endif()
  string(APPEND entries "    {\"name\": \"${name}\", \"size\": ${size}, \"sha256\": \"${digest}\"}")
endforeach()
file(WRITE ${FEED_DIR}/manifest.json
     "{\n  \"format\": 1,\n  \"version\": ${version},\n  \"files\": [\n${entries}\n  ]\n}\n")
