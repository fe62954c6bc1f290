// What compiled C++ asks of its runtime even without exceptions: a pure
// virtual call and registered destructors. The program never ends by
// returning through global destructors (it leaves through DOS), so none run.
extern "C" {

void* __dso_handle = nullptr;

int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void __cxa_pure_virtual() {
  for (;;) {
  }
}

}  // extern "C"
