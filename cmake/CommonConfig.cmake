# One interface target that every target of the project links: warnings,
# defines and the optional sanitizers.
add_library(velmaro_common INTERFACE)
target_compile_options(velmaro_common INTERFACE -Wall -Wextra)
# Every project header is named by its layer from src/ ("model/renamelist.h").
target_include_directories(velmaro_common INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(velmaro_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  VELMARO_VERSION="${PROJECT_VERSION}")
if(VELMARO_SANITIZE)
  target_compile_options(velmaro_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velmaro_common INTERFACE -fsanitize=address,undefined)
endif()
