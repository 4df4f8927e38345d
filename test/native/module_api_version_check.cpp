// Opens the built module file outside any host and checks the Node-API
// version it declares to the host: 8. Only the version query is called, so
// the Node-API functions the module imports are never bound.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE_FILE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot open %s (build it with npm install): %s\n", argv[1], dlerror());
        return 1;
    }
    using VersionQuery = std::int32_t (*)();
    const auto query = reinterpret_cast<VersionQuery>(dlsym(module, "node_api_module_get_api_version_v1"));
    if (query == nullptr || dlsym(module, "napi_register_module_v1") == nullptr) {
        std::fprintf(stderr, "%s lacks a registration entry point\n", argv[1]);
        return 1;
    }
    const std::int32_t version = query();
    std::printf("Node-API version %d\n", static_cast<int>(version));
    return version == 8 ? 0 : 1;
}
