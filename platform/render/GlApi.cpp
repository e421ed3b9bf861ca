/*
 * Fills the Api table by asking the loader for each listed name with a gl prefix, stopping at the
 * first null and leaving the later pointers untouched.
 */
#include "platform/render/GlApi.h"

namespace pw::gl {

bool load(Api& api, ProcLoader loader, const char** missing) {
#define PW_GL_LOAD(name, type)                                        \
    api.name = reinterpret_cast<type>(loader("gl" #name));            \
    if (!api.name) {                                                  \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    PW_GL_FUNCTIONS(PW_GL_LOAD)
#undef PW_GL_LOAD
    return true;
}

} // namespace pw::gl
