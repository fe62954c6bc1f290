# Writes a C++ source that holds a file's bytes: cmake -DINPUT=file
# -DOUTPUT=source -DNAME=symbol -DHEADER=include -DNAMESPACE=ns -P embed_binary.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(input_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.new "// Generated at build time from ${input_name}.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n\nconst uint8_t ${NAME}[] = {${bytes}};\nconst size_t ${NAME}Size = sizeof ${NAME};\n\n}  // namespace ${NAMESPACE}\n")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
