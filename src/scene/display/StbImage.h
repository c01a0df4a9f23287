// stb_image's PNG decoder, compiled into the file that includes this header as a private (static)
// copy, with the warnings its code gives under the project's flags silenced. Include it once per
// file, after defining STBI_MALLOC, STBI_REALLOC_SIZED and STBI_FREE if the decoder is to allocate
// through other functions than the C library's.
#pragma once

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
