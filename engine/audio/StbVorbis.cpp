// The Ogg Vorbis decoder's code (stb_vorbis, a header that is also its implementation), alone in
// its translation unit: its many macros and file-local names stay out of the unity builds.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
