// The GL tests load the GL driver, whose thread-local storage grows the
// main thread's table of such storage while the tests run; this
// toolchain's leak check then reads a stale entry of that table and
// crashes at exit, whether anything leaked or not. Here the leak check
// skips thread-local storage, and so also the few blocks only it holds:
// the dynamic loader's and SDL's own per-thread state.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:add_to_global_resize\nleak:_dl_map_object_deps\nleak:_dlerror_run\nleak:_dl_exception_create\n"
           "leak:libSDL2-2.0.so.0\n";
}
