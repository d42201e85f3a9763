// SPDX-License-Identifier: MIT
#pragma once

// Libraries opened on first use rather than when the program starts: every library loaded at
// start-up costs each run its loading and relocation, and most runs need only a few. A file
// stands in for such a library by defining the functions the program calls, each passing the
// call on to the library's own:
//
//     VITRELLE_FORWARD_ON_DEMAND(VITRELLE_JPEG_SONAME, void, jpeg_destroy_compress, (j_compress_ptr info), (info))
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vitrelle {

// Why the library `soname` cannot be opened, or "" when it can. The code that uses such a library
// asks before its first call, so that a library missing on this machine (removed after the program
// was installed, say) fails that one task with a message instead of ending the program.
inline std::string OnDemandLibraryError(const char* soname)
{
    if (dlopen(soname, RTLD_NOW | RTLD_LOCAL) != nullptr)
        return "";
    const char* why = dlerror();
    return why != nullptr ? why : std::string(soname) + " cannot be loaded";
}

// The function `name` of the library `soname`. Its callers have made sure the library opens
// (OnDemandLibraryError); a library or function missing all the same ends the run with a
// message, as the loader would have at start-up. Opening a library that is open already hands back the same
// one, so each function may ask for it.
template <typename F>
F OnDemandFunction(const char* soname, const char* name)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "vitrelle: cannot load %s: %s\n", soname, dlerror());
        std::abort();
    }
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "vitrelle: %s has no %s\n", soname, name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace vitrelle

// Defines the library function `name` to call the one of the same name in the library `soname`,
// looked up on its first call.
#define VITRELLE_FORWARD_ON_DEMAND(soname, ret, name, params, args)                          \
    extern "C" ret name params                                                               \
    {                                                                                        \
        static const auto real = vitrelle::OnDemandFunction<decltype(&name)>(soname, #name); \
        return real args;                                                                    \
    }
