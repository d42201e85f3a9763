// SPDX-License-Identifier: MIT
#pragma once

// Libraries opened on first use rather than when the program starts: every library loaded at
// start-up costs each run its loading and relocation, and most runs need only a few. A file
// stands in for such a library by defining the functions the program calls, each passing the
// call on to the library's own:
//
//     const vitrelle::COnDemandLibrary& Library()
//     {
//         static const vitrelle::COnDemandLibrary library(VITRELLE_JPEG_SONAME);
//         return library;
//     }
//     VITRELLE_FORWARD_ON_DEMAND(Library(), void, jpeg_destroy_compress, (j_compress_ptr info), (info))
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vitrelle {

// The program was built against the library and cannot do without it: a library or function
// that is missing ends the run with a message, as the loader would have at start-up.
class COnDemandLibrary {
public:
    explicit COnDemandLibrary(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr) {
            std::fprintf(stderr, "vitrelle: cannot load %s: %s\n", soname, dlerror());
            std::abort();
        }
    }
    COnDemandLibrary(const COnDemandLibrary&) = delete;
    COnDemandLibrary& operator=(const COnDemandLibrary&) = delete;

    template <typename F>
    F Function(const char* name) const
    {
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr) {
            std::fprintf(stderr, "vitrelle: %s has no %s\n", soname_, name);
            std::abort();
        }
        return reinterpret_cast<F>(symbol);
    }

private:
    const char* soname_;
    void* handle_;
};

}  // namespace vitrelle

// Defines the library function `name` to call the one of the same name in `library`, looked up once.
#define VITRELLE_FORWARD_ON_DEMAND(library, ret, name, params, args)         \
    extern "C" ret name params                                               \
    {                                                                        \
        static const auto real = (library).Function<decltype(&name)>(#name); \
        return real args;                                                    \
    }
