// Leak checking in the desktop tests, which load the GL driver and SDL's helpers at run time.
//
// With this toolchain the leak checker cannot work out the C library's version, and its walk of
// the threads' dynamically loaded thread-local blocks then meets a bogus range and crashes in its
// own tracer at exit ("Tracer caught signal 11"), failing a test that had passed. So the desktop
// tests leave thread-local storage out of the walk. The few blocks that only thread-local storage
// points to, all the loader's and SDL's (its error text and thread-local table), are named below;
// leaks of ours are still reported, and the checks for memory errors are unchanged.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n"
           "leak:libSDL2-2.0.so\n";
}
