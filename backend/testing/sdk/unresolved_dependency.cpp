// A library that cannot load: it needs a function no library provides, as an
// SDK built for another system or missing one of its own libraries would.
extern "C" void halvicor_standin_missing_dependency();

extern "C" __attribute__((visibility("default"))) void wgb_start_tunnel() { halvicor_standin_missing_dependency(); }
