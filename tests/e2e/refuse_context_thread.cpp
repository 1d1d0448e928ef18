// Preloaded into the program, refuses to create the one thread that asks for an 8 MiB stack, as
// a system out of resources would, and lets every other thread be made.

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  std::size_t stack = 0;
  if (attributes != nullptr && pthread_attr_getstacksize(attributes, &stack) == 0 && stack == 8u * 1024u * 1024u) {
    return EAGAIN;
  }
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  return reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"))(thread, attributes, start, argument);
}
