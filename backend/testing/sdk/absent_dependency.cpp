// The library the unloadable stand-in imports from; the build keeps it out of
// every folder the loader searches.
extern "C" __declspec(dllexport) void halvicor_standin_missing_dependency() {}
