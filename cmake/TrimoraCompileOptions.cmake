# Warnings for every target of the project, and the sanitizer build.
add_compile_options(-Wall -Wextra -Wpedantic)
if(TRIMORA_SANITIZE)
  set(_trimora_san -fsanitize=address,undefined -fno-sanitize-recover=undefined
                   -fno-omit-frame-pointer)
  add_compile_options(${_trimora_san})
  add_link_options(${_trimora_san})
endif()
if(TRIMORA_LIBFUZZER)
  # Coverage instrumentation for every library the fuzz targets reach, not only the
  # targets' own files; the targets themselves link the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
